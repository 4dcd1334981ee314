#include "model/project/ProjectLoader.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <system_error>

#include "base/Paths.h"
#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "model/project/Migrations.h"
#include "model/project/Persist.h"
#include "model/project/ProjectJson.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

const log::Logger& Log() { return log::GetLogger("TarnLoader"); }

constexpr size_t MAX_EXTERNAL_DEPTH = 16;

void Tell(IHost* host, const std::string& text) {
  Log().Warning(text);
  if (host) host->MessageBox(text, Translate("Kestrel"), MB_OK | MB_ICON_WARNING);
}

std::string CouldNotOpen(const std::string& path) {
  return Substitute(Translate("Could not open {path} - skipping."), "{path}", path);
}

// Puts the records of External references in their place, from `record` down.
// `chain` holds the files being resolved, so a file that names itself, directly
// or through others, is skipped instead of recursing without end.
// What the External children of one opening may still read.
struct ExternalBudget {
  size_t files = MAX_EXTERNAL_FILES;
  size_t bytes = MAX_EXTERNAL_BYTES;
  bool told = false;
};

void ResolveExternals(Json& record, const std::string& folder, IHost* host, std::vector<std::string>& chain,
                      ExternalBudget& budget) {
  if (!record.is_object()) return;
  auto it = record.find("children");
  if (it == record.end() || !it->is_array()) return;
  Json resolved = Json::array();
  for (Json& child : *it) {
    bool external = child.is_object() && child.contains("!type") && child["!type"] == "External";
    if (!external) {
      ResolveExternals(child, folder, host, chain, budget);
      resolved.push_back(std::move(child));
      continue;
    }
    std::vector<std::string> parts;
    const Json file = child.contains("file") ? child["file"] : Json();
    if (file.is_string()) parts.push_back(file.get<std::string>());
    if (file.is_array())
      for (const auto& p : file) parts.push_back(p.is_string() ? p.get<std::string>() : p.dump());
    std::string relative = JoinParts(parts);
    auto path = ConfinedProjectPath(folder, relative);
    if (!path) {
      Tell(host, OutsideFolderMessage(relative));
      continue;
    }
    std::error_code ec;
    std::string key = fs::weakly_canonical(*path, ec).string();
    // A file already being read (a loop) or a chain deeper than any real project.
    if (std::find(chain.begin(), chain.end(), key) != chain.end() || chain.size() > MAX_EXTERNAL_DEPTH) {
      Tell(host, CouldNotOpen(*path));
      continue;
    }
    if (budget.files == 0) {
      // A crafted project must not keep the opening busy without end: one message, then silence.
      if (!budget.told) Tell(host, CouldNotOpen(*path));
      budget.told = true;
      continue;
    }
    --budget.files;
    Json sub;
    try {
      std::string text = ReadProjectText(*path);
      if (text.size() > budget.bytes) {
        budget.files = 0;
        throw SaveError("The project's External files exceed " + std::to_string(MAX_EXTERNAL_BYTES) + " bytes");
      }
      budget.bytes -= text.size();
      sub = ParseJson(text);
    } catch (const std::exception& e) {
      Log().Info(e.what());
      Tell(host, CouldNotOpen(*path));
      continue;
    }
    chain.push_back(key);
    ResolveExternals(sub, folder, host, chain, budget);
    chain.pop_back();
    resolved.push_back(std::move(sub));
  }
  *it = std::move(resolved);
}

void LoadExternalProperties(const TarnObjectPtr& root, const std::string& folder, IHost* host) {
  for (const auto& obj : TarnLoader::walk_project(root)) {
    std::vector<std::string> keys;
    for (auto it = obj->Values().begin(); it != obj->Values().end(); ++it)
      if (it.value().is_null()) keys.push_back(it.key());
    Json unread = Json::array();
    for (const auto& key : keys) {
      const Json* shadow = obj->Shadow(key);
      if (!shadow || !shadow->is_object() || !shadow->contains("external")) continue;
      Json value = "";
      try {
        std::string relative = JoinParts(ExpandParts(*obj, (*shadow)["external"]));
        auto path = ConfinedProjectPath(folder, relative);
        std::error_code ec;
        if (!path) {
          if (!relative.empty()) {
            Tell(host, OutsideFolderMessage(relative));
            unread.push_back(key);
          }
        } else if (fs::exists(*path, ec)) {
          try {
            std::string text = ReadProjectText(*path);
            bool json = shadow->contains("type") && (*shadow)["type"] == "json";
            value = json ? ParseJson(text) : Json(std::move(text));
          } catch (const std::exception& e) {
            Log().Warning(Fmt("Cannot read the external value {} of {}: {}", key, obj->DebugText(), e.what()));
            unread.push_back(key);
            value = "";
          }
        }
      } catch (const std::exception& e) {
        Log().Warning(Fmt("No file name for the external value {} of {}: {}", key, obj->DebugText(), e.what()));
      }
      obj->StoreValue(key, std::move(value));
    }
    if (!unread.empty()) obj->StoreValue(UNREAD_EXTERNALS, std::move(unread));
  }
}

int ProjectVersion(const TarnObject& project, const std::string& fileName) {
  Json v = project.GetProperty("version");
  if (v.is_null()) return 0;  // files from before the version was recorded
  if (v.is_number_integer()) {
    auto n = v.get<long long>();
    if (n < 0) throw FormatError(fileName);
    return n > 1000 ? 1000 : static_cast<int>(n);
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (d < 0 || d != static_cast<double>(static_cast<long long>(d))) throw FormatError(fileName);
    return d > 1000 ? 1000 : static_cast<int>(d);
  }
  throw FormatError(fileName);
}

bool EditableExtension(const std::string& src) {
  auto dot = src.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = src.substr(dot);
  for (const auto& t : TarnBuild::EDITABLE_FILE_TYPES())
    if (ext == t) return true;
  return false;
}

void ReadLinkedFiles(const TarnObjectPtr& root, const std::string& folder, IHost* host) {
  for (const auto& obj : TarnLoader::walk_project(root)) {
    if (obj->Kind() != BuiltinKind::Code) continue;
    std::string src = obj->GetText("src");
    if (src.empty()) continue;
    auto path = ConfinedProjectPath(folder, src);
    if (!path) {
      Tell(host, OutsideFolderMessage(src));
      continue;
    }
    std::error_code ec;
    if (!fs::exists(*path, ec)) continue;
    if (!EditableExtension(src)) {
      obj->StoreValue("script", Translate("Binary content.  Do not edit."));
      continue;
    }
    try {
      obj->StoreValue("script", ReadProjectText(*path));
    } catch (const std::exception& e) {
      // The module's own fault, not the project's: the project opens without
      // the module's text, and a save leaves that file as it is.
      Log().Warning(e.what());
      Tell(host, Substitute(Substitute(Translate("The code module {path} was refused: {reason}"), "{path}", *path),
                            "{reason}", e.what()));
      const Json* held = obj->StoredValue(UNREAD_EXTERNALS);
      Json unread = held && held->is_array() ? *held : Json::array();
      unread.push_back("script");
      obj->StoreValue(UNREAD_EXTERNALS, std::move(unread));
    }
  }
}

// What a read-ahead saw of the file: a later open uses the parse only when
// the file still shows the same.
struct FileStamp {
  std::uintmax_t size = 0;
  fs::file_time_type time;
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> Stamp(const std::string& path) {
  std::error_code ec;
  FileStamp s;
  s.size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  s.time = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return s;
}

struct ReadAhead {
  FileStamp stamp;
  Json root;
};

struct Prefetch {
  std::string fileName;
  std::future<std::optional<ReadAhead>> result;
};

// Any failure leaves the file to the open itself, which reports it.
std::optional<ReadAhead> ReadAndParse(const std::string& fileName) {
  try {
    const auto before = Stamp(fileName);
    if (!before) return std::nullopt;
    std::string raw = ReadWholeFile(fileName, MAX_PROJECT_PART_BYTES);
    if (Stamp(fileName) != before || !IsUtf8(raw)) return std::nullopt;
    return ReadAhead{*before, ParseJson(raw)};
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Prefetch>& Pending() {
  static std::optional<Prefetch> pending;
  return pending;
}

// The read-ahead parse of `fileName` when there is one and the file is
// unchanged since; every read-ahead ends here.
std::optional<Json> TakePrefetched(const std::string& fileName) {
  std::optional<Prefetch> p = std::move(Pending());
  Pending().reset();
  if (!p) return std::nullopt;
  std::optional<ReadAhead> done = p->result.get();
  if (!done || p->fileName != fileName || Stamp(fileName) != done->stamp) return std::nullopt;
  Log().Debug("Using the project read ahead: " + fileName);
  return std::move(done->root);
}

}  // namespace

ProjectFormatError FormatError(const std::string& fileName) {
  return ProjectFormatError(Translate("The project is not formatted correctly") + " - " + fileName);
}

namespace TarnLoader {

void PrefetchProject(const std::string& fileName) {
  std::error_code ec;
  if (fs::exists(SaveJournalPath(fileName), ec)) return;
  TakePrefetched("");  // one at a time
  try {
    Pending() = Prefetch{fileName, std::async(std::launch::async, ReadAndParse, fileName)};
  } catch (const std::system_error&) {
    // No thread to be had: the open reads the file itself.
  }
}

TarnObjectPtr OpenProject(const std::string& fileName, const Palette& palette, IHost* host, bool file_import) {
  std::string raw;
  std::optional<Json> ahead;
  try {
    CompleteInterruptedSave(fileName, host);
    std::error_code ec;
    if (fs::is_directory(fileName, ec)) throw SaveError("Cannot read " + fileName + ": it is a folder");
    ahead = TakePrefetched(fileName);
    if (!ahead) raw = ReadWholeFile(fileName, MAX_PROJECT_PART_BYTES);
  } catch (const SaveError& e) {
    Log().Info(e.what());
    throw ProjectReadError(std::string(e.what()) + " - " + fileName);
  }
  const std::string folder = ProjectFolder(fileName);
  try {
    Json root;
    if (ahead) {
      root = std::move(*ahead);
    } else {
      if (!IsUtf8(raw)) throw FormatError(fileName);
      try {
        root = ParseJson(raw);
      } catch (const std::exception& e) {
        Log().Info(Fmt("{}: {}", fileName, e.what()));
        throw FormatError(fileName);
      }
    }
    std::vector<std::string> chain;
    std::error_code ec;
    chain.push_back(fs::weakly_canonical(fs::absolute(fileName, ec), ec).string());
    ExternalBudget budget;
    ResolveExternals(root, folder, host, chain, budget);

    if (!file_import && root.is_object()) {
      // Old controls the palette lacks are retyped before the objects are made.
      int stored = 0;
      auto v = root.find("version");
      if (v == root.end() || v->is_null())
        stored = 0;
      else if (v->is_number())
        stored = v->get<double>() < 0 ? 0 : static_cast<int>(std::min(v->get<double>(), 1000.0));
      else
        stored = 1000;
      if (stored < TarnBuild::PROJECT_VERSION) RetypeOldRecords(root, stored, palette);
    }
    TarnObjectPtr project = loadobject(std::move(root), palette, host);
    if (!project) throw FormatError(fileName);

    for (const auto& obj : walk_project(project))
      if (obj->Kind() == BuiltinKind::Form) obj->set_form(obj);

    LoadExternalProperties(project, folder, host);

    if (!file_import) {
      project->StoreValue("filename", fileName);
      int version = ProjectVersion(*project, fileName);
      if (version < TarnBuild::PROJECT_VERSION) {
        Log().Info(Fmt("Upgrading {} from project version {}", fileName, version));
        UpgradeProject(project, version, palette, host);
      }
      ReadLinkedFiles(project, folder, host);
    }
    return project;
  } catch (const ProjectError&) {  // ProjectFormatError included
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    // A migration or a malformed value: the project counts as corrupt.
    Log().Warning(Fmt("Opening {} failed: {}", fileName, e.what()));
    throw FormatError(fileName);
  }
}

}  // namespace TarnLoader
}  // namespace kestrel

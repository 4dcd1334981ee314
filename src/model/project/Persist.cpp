/*
 * Turns the object tree back into files. _persist forms the records from the leaves up and splits
 * off the values and objects that live in files of their own; Save turns these into target paths
 * and texts, checks them, and hands what changed to one SaveTransaction. CompleteInterruptedSave
 * finishes from the journal what an earlier save left open. Properties whose files could not be
 * read at opening are tracked by IsUnread, so that their missing content does not replace the
 * files. Exporting a single form or code module takes a separate path, through _persistdict and
 * ExportObject.
 */
#include "model/project/Persist.h"

#include <filesystem>
#include <stdexcept>

#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "model/exception/Errors.h"
#include "model/host/Host.h"
#include "model/project/ProjectPaths.h"
#include "model/template/JFormat.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

const log::Logger& Log() { return log::GetLogger("Persist"); }

bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// False and 0 count as data, and so does a text of spaces. The distinction matters because Save
// removes the file of an external value that is empty.
bool IsEmptyData(const Json& v) {
  return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty()) ||
         ((v.is_array() || v.is_object()) && v.empty());
}

bool NamesNonEmptyParts(const Json& ext) {
  if (ext.is_string()) return !ext.get_ref<const std::string&>().empty();
  if (ext.is_array()) return !ext.empty();
  return false;
}

bool IsUnread(const TarnObject& object, const std::string& key) {
  const Json* unread = object.StoredValue(UNREAD_EXTERNALS);
  if (!unread || !unread->is_array()) return false;
  for (const auto& k : *unread)
    if (k.is_string() && k.get_ref<const std::string&>() == key) return true;
  return false;
}

// The cheap size test comes before the reading. `content` must already have its final line ends,
// since bytes are compared. A file that cannot be read counts as different and is written.
bool SameContent(const std::string& path, const std::string& content) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != content.size()) return false;
  try {
    return ReadWholeFile(path) == content;
  } catch (const SaveError&) {
    return false;
  }
}

struct PendingFile {
  std::string path;
  std::string text;  // line feeds; empty with remove
  bool remove = false;
};

}  // namespace

// A list gives one part per entry, a single value gives one part and null gives none, which the
// callers take as no external file.
std::vector<std::string> ExpandParts(const TarnObject& object, const Json& parts) {
  TemplateVars vars = object.all_vars();
  const JFormatter& jf = object.jf();
  std::vector<std::string> out;
  auto one = [&](const Json& p) {
    out.push_back(jf.format(p.is_string() ? p.get<std::string>() : ToText(TemplateValue(p)), vars));
  };
  if (parts.is_array()) {
    for (const auto& p : parts) one(p);
  } else if (!parts.is_null()) {
    one(parts);
  }
  return out;
}

Persisted _persist(const TarnObject& object) {
  Persisted out;
  // The value map's names are distinct and none is "!type": appended
  // without a lookup each.
  Json rec = Json::object();
  auto& members = rec.get_ref<Json::object_t&>();
  members.reserve(object.Values().size() + 2);
  members.emplace_back("!type", object.Type());
  for (auto it = object.Values().begin(); it != object.Values().end(); ++it) {
    const std::string& key = it.key();
    // Names with a leading underscore, such as "_old_type", exist only at run time and are not
    // saved. "children" is added below from the living objects; letting it through would put the
    // key in twice, as emplace_back does not check.
    if (key.empty() || key[0] == '_' || key == "hiddenheaders" || key == "children") continue;
    members.emplace_back(key, it.value());
  }
  Json kids = Json::array();
  kids.get_ref<Json::array_t&>().reserve(object.Children().size());
  for (const auto& child : object.Children()) {
    Persisted p = _persist(*child);
    kids.push_back(std::move(p.record));
    // The external files of the children are passed up, so the root call returns those of the
    // whole tree in one list.
    for (auto& e : p.externals) out.externals.push_back(std::move(e));
  }
  members.emplace_back("children", std::move(kids));

  for (auto it = rec.begin(); it != rec.end(); ++it) {
    if (!object.Class()->HasExternalShadow(it.key())) continue;
    const Json* shadow = object.Shadow(it.key());
    if (!shadow || !shadow->is_object() || !shadow->contains("external")) continue;
    auto parts = ExpandParts(object, (*shadow)["external"]);
    // A blank last part means there is no file name; the value then stays inside the record.
    if (parts.empty() || IsBlank(parts.back())) continue;
    Json value = std::move(it.value());
    // The key stays in the record with null in place of the value that moves to its own file.
    it.value() = nullptr;
    // A file that could not be read at opening gave an empty value: keep the file.
    if (IsEmptyData(value) && IsUnread(object, it.key())) continue;
    out.externals.push_back({std::move(parts), std::move(value)});
  }

  Json ext = object.GetClassAttribute("_external");
  // The project's own record is the project file itself, so it is never replaced by a reference.
  if (object.Kind() != BuiltinKind::Project && NamesNonEmptyParts(ext)) {
    auto parts = ExpandParts(object, ext);
    Json ref = Json::object();
    ref["!type"] = "External";
    // The parts are copied into the reference before they are moved into the list below. The
    // parent receives only this small "External" record; the full one goes to the file.
    ref["file"] = parts;
    std::vector<ExternalFile> all;
    all.push_back({std::move(parts), std::move(rec)});
    for (auto& e : out.externals) all.push_back(std::move(e));
    out.record = std::move(ref);
    out.externals = std::move(all);
  } else {
    out.record = std::move(rec);
  }
  return out;
}

// For "shop.project" the journal is ".shop.project.save-journal" in the project's folder. Save and
// CompleteInterruptedSave must both take the name from here to find the same journal.
std::string SaveJournalPath(const std::string& projectFile) {
  fs::path p(projectFile);
  return (fs::path(ProjectFolder(projectFile)) / ("." + p.filename().string() + ".save-journal")).string();
}

bool CompleteInterruptedSave(const std::string& projectFile, IHost* host) {
  const std::string folder = ProjectFolder(projectFile);
  const JournalOutcome outcome = CompleteSaveJournal(SaveJournalPath(projectFile), folder, projectFile);
  if (outcome.completed) Log().Info(Fmt("Completed the interrupted save of {}", projectFile));
  if (!outcome.problem.empty()) {
    // The journal stays and names what is missing: the temporaries it still needs are not stale.
    Log().Warning(Fmt("The interrupted save of {} could not be completed: {}", projectFile, outcome.problem));
    if (host)
      host->MessageBox(Substitute(Substitute(Translate("The last save of {file} could not be completed, so some of "
                                                       "its files may be older than others: {reason}. Kestrel tries "
                                                       "again the next time the project is opened."),
                                             "{file}", projectFile),
                                  "{reason}", outcome.problem),
                       Translate("Kestrel"), MB_OK | MB_ICON_WARNING);
    return false;
  }
  // Reached only when no problem was reported, so no pending journal needs the temporaries any
  // more.
  RemoveStaleTemporaries(folder);
  return true;
}

std::vector<std::string> Save(TarnObject& project, const std::string& fileName) {
  const std::string folder = ProjectFolder(fileName);

  // Linked scripts live in their own files; the guard puts them back however the save ends.
  struct Blanked {
    TarnObjectPtr object;
    Json script;
  };
  std::vector<Blanked> blanked;
  // Stays unset when the project has no stored file name; the guard then removes the blank one
  // instead of storing a value.
  std::optional<Json> filename;
  if (const Json* f = project.StoredValue("filename")) filename = *f;
  // Holds references to `blanked` and `filename`, which are declared before it and so still exist
  // when its destructor runs.
  struct Restore {
    std::vector<Blanked>& blanked;
    TarnObject& project;
    std::optional<Json>& filename;
    ~Restore() {
      for (auto& b : blanked) b.object->StoreValue("script", std::move(b.script));
      if (filename)
        project.StoreValue("filename", std::move(*filename));
      else
        project.RemoveValue("filename");
    }
  } restore{blanked, project, filename};

  // Linked code files the editor changed are part of the same save.
  std::vector<PendingFile> linked;
  // This walk must come before the one that blanks the scripts, or the linked files would be saved
  // empty.
  for (const auto& obj : TarnLoader::walk_project(project.shared_from_this())) {
    if (obj->Kind() != BuiltinKind::Code) continue;
    const std::string src = obj->GetText("src");
    if (src.empty() || !TarnBuild::IsEditableFile(src) || IsUnread(*obj, "script")) continue;
    auto path = ConfinedProjectPath(folder, src);
    std::error_code ec;
    // A linked file that is missing is not created. The second walk skips it too, so its script
    // stays in the project file and is not lost.
    if (!path || !fs::is_regular_file(*path, ec)) continue;
    PendingFile f;
    f.path = *path;
    f.text = obj->GetText("script");
    linked.push_back(std::move(f));
  }

  for (const auto& obj : TarnLoader::walk_project(project.shared_from_this())) {
    std::string src = obj->GetText("src");
    if (src.empty() || IsUnread(*obj, "script")) continue;  // what was typed stays in the project file
    Json script = obj->GetProperty("script");
    if (script.is_null() || (script.is_string() && script.get_ref<const std::string&>().empty())) continue;
    auto path = ConfinedProjectPath(folder, src);
    std::error_code ec;
    if (!path || !fs::exists(*path, ec)) continue;
    // Recorded before the script is blanked, so that the guard can already put it back if
    // something throws from here on.
    blanked.push_back({obj, script});
    obj->StoreValue("script", "");
  }
  project.StoreValue("filename", "");

  // Has to follow the blanking, so that the record holds neither the linked scripts nor the file
  // name.
  Persisted persisted = _persist(project);
  std::error_code sizeError;
  // The last size plus an eighth goes along as a size figure: 8000 bytes give 9000. It is 0 when
  // the size cannot be read, as for a new file.
  const auto lastSize = fs::file_size(fileName, sizeError);
  const std::string projectText = DumpJson(persisted.record, KeyOrder::Sorted, PlatformLineEnd(),
                                           sizeError ? 0 : static_cast<size_t>(lastSize + lastSize / 8));

  // Everything is formed and checked before the first write.
  std::vector<PendingFile> pending;
  for (const auto& e : persisted.externals) {
    std::string relative = JoinParts(e.parts);
    auto path = ConfinedProjectPath(folder, relative);
    // Thrown before the transaction exists, so no file has changed, and the guard restores the
    // objects.
    if (!path) throw ProjectError(OutsideFolderMessage(relative));
    PendingFile f;
    f.path = *path;
    if (IsEmptyData(e.data))
      f.remove = true;
    else if (e.data.is_string())
      f.text = ToLineFeeds(e.data.get_ref<const std::string&>());
    else
      f.text = DumpJson(e.data, KeyOrder::Sorted, "\n");
    pending.push_back(std::move(f));
  }

  pending.insert(pending.end(), linked.begin(), linked.end());
  // The returned list begins with the project file and names each target, also those that turn out
  // unchanged or are removed.
  std::vector<std::string> files{fileName};
  for (const auto& f : pending) files.push_back(f.path);

  // Every changed file goes in one transaction: an end at any moment leaves
  // the whole old or the whole new project.
  SaveTransaction transaction(SaveJournalPath(fileName), folder);
  // An unchanged file keeps its modification time.
  if (!SameContent(fileName, projectText)) transaction.Write(fileName, projectText);

  for (const auto& f : pending) {
    std::error_code ec;
    // The link itself is examined, not what it points to, so a link with a missing target still
    // counts as present and can be removed.
    auto st = fs::symlink_status(f.path, ec);
    bool present = !ec && fs::exists(st);
    if (f.remove) {
      // A folder that has the name of the file is left alone.
      if (present && !fs::is_directory(st)) transaction.Remove(f.path);
      continue;
    }
    if (present && fs::is_regular_file(f.path, ec)) {
      try {
        std::string old = ReadWholeFile(f.path);
        // Line ends do not count as a change: a file with "a\r\nb" equals the text "a\nb" and is
        // not rewritten. A file that is not UTF-8 or cannot be read is written anew.
        if (IsUtf8(old) && ToLineFeeds(old) == f.text) continue;
      } catch (const SaveError&) {
      }
    }
    // The new file may lie in a folder that does not exist yet.
    fs::create_directories(fs::path(f.path).parent_path(), ec);
    transaction.Write(f.path, FromLineFeeds(f.text));
    Log().Debug(Fmt("Writing {}", f.path));
  }
  transaction.Commit();
  return files;
}

void Save(const TarnObject& object, const std::string& fileName, const std::string& key) {
  WriteProjectText(fileName, object.GetText(key));
}

// Unlike _persist, this keeps external values inside the record and also names with a leading
// underscore, so the result stands on its own. Only the list of unread files is left out.
Json _persistdict(const TarnObject& object) {
  Json rec = Json::object();
  rec["!type"] = object.Type();
  // "children" keeps the place it has among the stored values and goes last when it has none;
  // ExportObject writes the keys in this order.
  bool placed = false;
  auto kids = [&] {
    Json list = Json::array();
    for (const auto& c : object.Children()) list.push_back(_persistdict(*c));
    return list;
  };
  for (auto it = object.Values().begin(); it != object.Values().end(); ++it) {
    if (it.key() == UNREAD_EXTERNALS) continue;
    if (it.key() == "children") {
      rec["children"] = kids();
      placed = true;
    } else {
      rec[it.key()] = it.value();
    }
  }
  if (!placed) rec["children"] = kids();
  return rec;
}

std::optional<std::string> ExportFileName(const TarnObject& object) {
  auto ext = [&](const char* fallback) {
    // The extension of the class is appended as it stands and must bring its own dot. Without one,
    // a form with the id "form1" gives "form1.frm".
    std::string e = object.Class()->GetText("_file_ext");
    return e.empty() ? std::string(fallback) : e;
  };
  if (object.Kind() == BuiltinKind::Code) {
    std::string lang = object.GetText("language");
    if (lang == "BASIC") return object.Id() + ".bas";
    if (lang == "JavaScript") return object.Id() + ".js";
    if (lang == "PHP") return object.Id() + ".php";
    return object.Id() + ext(".cod");
  }
  if (object.Kind() == BuiltinKind::Form) return object.Id() + ext(".frm");
  // Other kinds have no export name, in step with ExportObject, which throws for them.
  return std::nullopt;
}

void ExportObject(const TarnObject& object, const std::string& fileName) {
  if (object.Kind() == BuiltinKind::Code)
    WriteProjectText(fileName, object.GetText("script"));
  else if (object.Kind() == BuiltinKind::Form)
    WriteProjectText(fileName, DumpJson(_persistdict(object), KeyOrder::AsStored, "\n"));
  else
    throw std::invalid_argument("Only forms and code modules are exported: " + object.DebugText());
}

}  // namespace kestrel

/*
 * Reads JSON definition files in a fixed order and turns them into palette classes in two passes.
 * The first pass parses each file, translates its shown texts and collects the entries, where a
 * later entry of the same "_type" takes the place of an earlier one. The second pass starts when
 * the list is complete, so an entry may name a base that is read after it; ClassMaker then makes
 * bases first by recursion and keeps a state per name. A file or entry that fails is reported, and
 * the loading goes on with the others.
 */
#include "model/object/PaletteLoader.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/LimitedJson.h"
#include "model/exception/Errors.h"

namespace fs = std::filesystem;

namespace kestrel::TarnLoader {

namespace {

const log::Logger& Log() { return log::GetLogger("TarnLoader"); }

// Fills "{name}" placeholders of an already translated text.
std::string Named(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string key = "{" + name + "}";
    // The search goes on behind the inserted value, so a value that holds its own placeholder is
    // not filled again and the loop ends.
    for (std::size_t p = 0; (p = text.find(key, p)) != std::string::npos; p += value.size())
      text.replace(p, key.size(), value);
  }
  return text;
}

void Report(IHost* host, const std::string& text) {
  Log().Error(text);
  // Without a host the text goes to the log alone.
  if (host) host->MessageBox(text, Translate("Kestrel"), MB_OK | MB_ICON_ERROR);
}

bool IsJsonName(const fs::path& p) {
  std::string ext = p.extension().string();
  // On Windows "A.JSON" counts as well; elsewhere the extension has to be exactly ".json".
  if (TarnBuild::WIN)
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".json";
}

// Top-down: a folder's files (sorted) before its subfolders (sorted); linked
// subfolders are not followed, so a link cannot make the walk endless.
void Gather(const fs::path& dir, std::vector<std::string>& out) {
  // The error-code forms keep the walk from throwing: a folder that cannot be opened simply gives
  // no files.
  std::error_code ec;
  std::vector<fs::path> files, dirs;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& e = *it;
    // A second code is used because the loop ends on `ec`; a failed look at one item must not stop
    // the walk over the rest.
    std::error_code ec2;
    // A linked folder falls through to the next test and is refused there too, so a link named
    // "x.json" that leads to a folder is not taken for a file.
    if (e.is_directory(ec2) && !e.is_symlink(ec2))
      dirs.push_back(e.path());
    else if (IsJsonName(e.path()) && !e.is_directory(ec2))
      files.push_back(e.path());
  }
  // Directory iteration has no defined order. Sorting makes the reading order repeatable, which
  // matters because later entries replace earlier ones.
  std::sort(files.begin(), files.end());
  std::sort(dirs.begin(), dirs.end());
  for (const auto& f : files) out.push_back(f.string());
  for (const auto& d : dirs) Gather(d, out);
}

// Numbers and booleans are not empty, so a file holding just 0 goes on to be reported as not being
// a map.
bool IsEmptyContent(const Json& j) {
  return j.is_null() || ((j.is_object() || j.is_array() || j.is_string()) && j.empty()) ||
         (j.is_string() && j.get_ref<const std::string&>().empty());
}

// Handles a text or the texts directly in a list; lists inside lists and other values stay as they
// are.
void TranslateValue(Json& v, const TextFn& fn, const std::string& where) {
  if (v.is_string()) {
    if (!v.get_ref<const std::string&>().empty()) v = fn(v.get<std::string>(), where);
  } else if (v.is_array()) {
    for (auto& e : v)
      if (e.is_string() && !e.get_ref<const std::string&>().empty()) e = fn(e.get<std::string>(), where);
  }
}

// Help texts, descriptions and enum labels are translated unless their shadow
// says "i18n": false; anything else only when its shadow says "i18n": true.
// `where` is the dotted name of the map, for the translators' notes.
void TranslateMapAt(Json& map, const TextFn& fn, const std::string& where) {
  static const std::set<std::string> byDefault = {"_shorthelp", "_longhelp", "desc", "keys"};
  for (auto it = map.begin(); it != map.end(); ++it) {
    const std::string here = where.empty() ? it.key() : where + "." + it.key();
    // Maps are entered before any shadow is looked up, and shadows are maps themselves. So "keys"
    // inside "_position" is reached here, with "_position.keys" as its place.
    if (it.value().is_object()) {
      TranslateMapAt(it.value(), fn, here);
      continue;
    }
    auto sh = map.find("_" + it.key());
    const Json* i18n = nullptr;
    if (sh != map.end() && sh->is_object() && sh->contains("i18n")) i18n = &(*sh)["i18n"];
    // Only a real true or false in the shadow counts. With "i18n" set to null or a text, "desc" is
    // still translated and "title" still is not; "title" needs "_title": {"i18n": true}.
    bool translate = byDefault.count(it.key()) ? !(i18n && *i18n == false) : (i18n && *i18n == true);
    if (translate) TranslateValue(it.value(), fn, here);
  }
}

std::string Translated(const std::string& text, const std::string&) { return Translate(text); }

// The separator stands between items, never at the end: ["a", "b"] with a line feed gives two
// lines, and an empty list gives an empty text. Items that are not texts are written as JSON.
std::string JoinLines(const Json& list, const char* sep) {
  std::string out;
  bool first = true;
  for (const auto& e : list) {
    if (!first) out += sep;
    first = false;
    out += e.is_string() ? e.get<std::string>() : e.dump();
  }
  return out;
}

// Lists of lines become one text; these names keep their lists.
const std::set<std::string>& KeptLists() {
  static const std::set<std::string> s = {"_actypes", "_base",     "_category", "children",
                                          "_dbfiles", "_external", "libraries", "_requiredfiles"};
  return s;
}

// Runs on the finished class because it reads inherited attributes too. What it changes is set on
// this class alone, so a list inherited from a built-in class is joined here and stays a list
// there.
void Finish(PaletteClass& cls) {
  for (const auto& name : cls.AttributeNames()) {
    const Json* v = cls.FindAttribute(name);
    if (!v->is_array() || KeptLists().count(name)) continue;
    const char* sep = (name == "_fontcss" || name == "_csstemplate") ? "" : "\n";
    cls.SetAttribute(name, JoinLines(*v, sep));
  }
  for (const char* art : {"_art", "_art_selected"}) {
    const Json* v = cls.FindAttribute(art);
    if (!v || (v->is_string() && v->get_ref<const std::string&>() == ART_MISSING_IMAGE)) continue;
    std::string file = v->is_string() ? v->get<std::string>() : v->dump();
    // A base made from an entry already holds the joined path. When that is absolute, it replaces
    // the left side: "/t/b" joined with the inherited "/t/a/i.png" stays "/t/a/i.png", so a
    // derived entry in another folder still finds its base's icon.
    fs::path full = fs::path(cls.Path()) / file;
    // A check that fails counts as no file, and the missing-image art is used instead of an
    // exception.
    std::error_code ec;
    cls.SetAttribute(art,
                     !file.empty() && fs::is_regular_file(full, ec) ? full.string() : std::string(ART_MISSING_IMAGE));
  }
}

struct Entry {
  std::string name;
  std::string file;
  Json map;
};

// Makes the classes depth first. A name goes from Pending to Making and ends as Done or Failed.
// The entry list must not grow or be reordered meanwhile, since index_ holds positions in it and
// Make keeps references to its items.
class ClassMaker {
 public:
  ClassMaker(Palette& palette, std::vector<Entry>& entries, IHost* host)
      : palette_(palette), entries_(entries), host_(host) {
    for (std::size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].name] = i;
  }

  void MakeAll() {
    for (auto& e : entries_) {
      if (state_[e.name] != State::Pending) continue;
      try {
        Make(e.name);
      } catch (const ProjectFormatError& err) {
        // Reported where it arose; what remains is the entry's own failure.
      }
    }
  }

 private:
  // Pending has to stay the first value: state_[name] creates a missing state as zero, which is
  // read as Pending.
  enum class State { Pending, Making, Done, Failed };

  PaletteClassPtr Make(const std::string& name) {
    Entry& e = entries_[index_.at(name)];
    // References into a std::map stay valid while the recursion below adds states for other names.
    State& st = state_[name];
    if (st == State::Done) return palette_.Find(name);
    if (st == State::Failed) throw ProjectFormatError(Fmt("{} could not be loaded", name));
    if (st == State::Making) throw ProjectFormatError(Fmt("The bases of {} form a circle", name));
    st = State::Making;
    try {
      std::vector<PaletteClassPtr> bases;
      // "_base" is one text or a list of texts. A missing one gives null, which leaves `names`
      // empty and fails below.
      const Json& b = e.map.contains("_base") ? e.map["_base"] : Json();
      std::vector<std::string> names;
      if (b.is_string())
        names.push_back(b.get<std::string>());
      else if (b.is_array())
        for (const auto& n : b) {
          if (!n.is_string()) throw ProjectFormatError(Fmt("{} names a base that is not a text", name));
          names.push_back(n.get<std::string>());
        }
      if (names.empty()) throw ProjectFormatError(Fmt("{} names no base", name));
      for (const auto& n : names) {
        // With B on A and A on TarnWidget, making B first finds A not Done, so A is made and added
        // before B. A Done entry and a built-in class are both found in the palette.
        if (index_.count(n) && state_[n] != State::Done) {
          bases.push_back(MakeBase(n, name));
        } else if (auto cls = palette_.Find(n)) {
          bases.push_back(cls);
        } else {
          throw ProjectFormatError(Fmt("{} names the unknown base {}", name, n));
        }
      }
      Json attrs = e.map;
      attrs["_type"] = name;
      auto cls = PaletteClass::Make(name, std::move(bases), std::move(attrs));
      Finish(*cls);
      palette_.Add(cls);
      state_[name] = State::Done;
      return cls;
    } catch (const ProjectFormatError& err) {
      // Marked before the rethrow, so MakeAll does not try or report this entry again when its
      // turn comes.
      state_[name] = State::Failed;
      Report(host_, Named(Translate("Cannot load the toolbox entry {name} from {path}: {error}"),
                          {{"name", name}, {"path", e.file}, {"error", err.what()}}));
      throw;
    }
  }

  // A base that fails is reported on its own; its derived entry fails with it.
  PaletteClassPtr MakeBase(const std::string& base, const std::string& of) {
    // If A and B name each other, making A leads to B, and B finds A still Making. B fails with
    // the circle message, then A fails because its base B could not be loaded; each is reported
    // once.
    if (state_[base] == State::Making)
      throw ProjectFormatError(Fmt("The bases of {} form a circle through {}", of, base));
    if (state_[base] == State::Failed) throw ProjectFormatError(Fmt("its base {} could not be loaded", base));
    try {
      return Make(base);
    } catch (const ProjectFormatError&) {
      // Replaces the inner error with a short one, so the report of the derived entry does not
      // repeat its base's message.
      throw ProjectFormatError(Fmt("its base {} could not be loaded", base));
    }
  }

  Palette& palette_;
  std::vector<Entry>& entries_;
  IHost* host_;
  std::map<std::string, std::size_t> index_;
  std::map<std::string, State> state_;
};

}  // namespace

void TranslateMap(Json& map, const TextFn& fn) { TranslateMapAt(map, fn, ""); }

// The `where` names, such as "categories.<name>.tooltip", only tell `fn` the place; a category
// without a text name gets an empty part there.
void TranslateMeta(Json& meta, const TextFn& fn) {
  auto tip = [&](Json& m, const std::string& where) {
    if (m.is_object() && m.contains("tooltip")) TranslateValue(m["tooltip"], fn, where + ".tooltip");
  };
  if (meta.contains("categories") && meta["categories"].is_array())
    for (auto& c : meta["categories"])
      tip(c, "categories." +
                 (c.is_object() && c.contains("name") && c["name"].is_string() ? c["name"].get<std::string>() : ""));
  if (meta.contains("libraries") && meta["libraries"].is_object())
    for (auto& [name, l] : meta["libraries"].items()) tip(l, "libraries." + name);
}

std::vector<std::string> ToolboxFiles(const std::string& folder, const ToolboxLocations& where) {
  std::vector<std::string> files;
  std::error_code ec;
  // The install folder comes first, so a user's entry replaces an installed one of the same type.
  fs::path install = fs::path(where.installDir) / folder;
  if (fs::is_directory(install, ec)) Gather(install, files);
  fs::path user =
      !where.userToolbox.empty() ? fs::path(where.userToolbox) : fs::path(where.documentsDir) / "Kestrel Toolbox";
  // With both settings empty, `user` would be a relative path and be looked up in the current
  // directory; the first test rules that out.
  if ((!where.userToolbox.empty() || !where.documentsDir.empty()) && fs::is_directory(user, ec)) Gather(user, files);
  return files;
}

LoadedPalette loadpalette(const std::string& folder, const ToolboxLocations& where, IHost* host) {
  LoadedPalette result;
  result.palette = Palette::WithBuiltins();
  std::vector<Entry> entries;  // reading order; a replaced name keeps its place

  for (const auto& path : ToolboxFiles(folder, where)) {
    std::string text;
    try {
      text = ReadWholeFile(path);
    } catch (const std::exception&) {
      Report(host, Named(Translate("Cannot open file: {path}"), {{"path", path}}));
      continue;
    }
    Json data;
    try {
      data = ParseLimitedJson<Json>(text);
    } catch (const std::exception& err) {
      Report(host, Named(Translate("Object Format error in {path}: {error}"), {{"path", path}, {"error", err.what()}}));
      continue;
    }
    if (IsEmptyContent(data)) continue;
    if (!data.is_object()) {
      Report(host, Named(Translate("Object Format error in {path}: {error}"),
                         {{"path", path}, {"error", "the content is not a map"}}));
      continue;
    }
    // Matched by file name in any folder. A later one replaces the whole meta map without merging,
    // but an empty one was skipped above and leaves the earlier map in place.
    if (fs::path(path).filename() == "Toolbox.json") {
      TranslateMeta(data, Translated);
      result.meta = std::move(data);
      continue;
    }
    if (!data.contains("_type") || !data["_type"].is_string() || data["_type"].get<std::string>().empty()) {
      Report(host, Named(Translate("Cannot load the toolbox entry {name} from {path}: {error}"),
                         {{"name", ""}, {"path", path}, {"error", "it has no \"_type\""}}));
      continue;
    }
    std::string name = data["_type"].get<std::string>();
    // At this point the palette holds only the built-in classes, as entries are added after the
    // loop.
    if (result.palette.Find(name) && result.palette.Find(name)->IsBuiltin()) {
      Report(host, Named(Translate("Cannot load the toolbox entry {name} from {path}: {error}"),
                         {{"name", name}, {"path", path}, {"error", "the name belongs to a built-in class"}}));
      continue;
    }
    TranslateMap(data, Translated);
    // Overwrites a "_path" written in the file; Finish joins it with the icon names.
    data["_path"] = fs::path(path).parent_path().string();
    auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    if (same != entries.end()) {
      same->file = path;
      same->map = std::move(data);
    } else {
      entries.push_back({name, path, std::move(data)});
    }
  }

  ClassMaker(result.palette, entries, host).MakeAll();
  Log().Debug(Fmt("Palette loaded: {} classes", result.palette.size()));
  return result;
}

}  // namespace kestrel::TarnLoader

/*
 * Brings the object tree of an opened project to the current format version by running one step
 * per version in order, each editing stored values and then recording its own version number. Old
 * controls are handled in two phases. RetypeOldRecords works on the raw records before any object
 * exists and marks what it changed with OLD_TYPE; later upgrade_project3to4 and
 * upgrade_project4to5 find those marks through OldType, convert the objects in place and remove
 * the mark. Objects that still have their old class are replaced by Remake instead. The steps
 * change only memory; OfferBackup is the one place here that writes a file.
 */
#include "model/project/Migrations.h"

#include <filesystem>
#include <stdexcept>

#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/WholeNumber.h"
#include "model/project/ProjectLoader.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel::TarnLoader {

namespace {

const log::Logger& Log() { return log::GetLogger("TarnLoader"); }

// "Not empty" as the old format meant it: false, zero, null and empty texts,
// lists and maps are empty.
bool Truthy(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return false;
    case Json::value_t::boolean: return v.get<bool>();
    case Json::value_t::number_integer: return v.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned: return v.get<std::uint64_t>() != 0;
    case Json::value_t::number_float: return v.get<double>() != 0.0;
    // Only emptiness counts for a text, so "false" and "0" are both true here.
    case Json::value_t::string: return !v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return !v.empty();
    default: return true;
  }
}

// The match is exact and needs a text: a boolean true does not match "true", so Swap leaves such a
// value as it is.
bool TextIs(const TarnObject& obj, std::string_view name, std::string_view text) {
  Json v = obj.GetProperty(name);
  return v.is_string() && v.get_ref<const std::string&>() == text;
}

// Sets `name` to `to` when its text is `from`.
void Swap(TarnObject& obj, const std::string& name, std::string_view from, Json to) {
  if (TextIs(obj, name, from)) obj.StoreValue(name, std::move(to));
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  // An empty `from` would be found at each position, and the loop below would never end.
  if (from.empty()) return s;
  // The search goes on behind the inserted text, so a replacement is not itself replaced again:
  // with "{{" to "{", the text "{{{{" becomes "{{" and not "{".
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

// Applies the replacements in order to a text property the object has.
void ReplaceIn(TarnObject& obj, const std::string& name,
               std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  if (!obj.HasProperty(name)) return;
  Json v = obj.GetProperty(name);
  if (!v.is_string()) return;
  std::string s = v.get<std::string>();
  // Each pair works on the result of the pairs before it, so their order matters to the callers.
  for (const auto& [from, to] : pairs) s = ReplaceAll(std::move(s), from, to);
  obj.StoreValue(name, std::move(s));
}

bool EndsWith(std::string_view s, std::string_view tail) {
  // The length test comes first because the subtraction is unsigned: for a shorter `s` it would
  // wrap round and substr would throw.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The steps call this last, so a step that throws leaves the project with the version it had
// before.
void SetVersion(const TarnObjectPtr& project, int v) { project->StoreValue("version", v); }

// Re-makes `old` as `newType` from all its values, its children moving with
// it, appended last to its parent. Null when the palette lacks the type
// (loadobject has said so): the old object then stays as it was.
TarnObjectPtr Remake(const TarnObjectPtr& old, const std::string& newType, const Palette& palette, IHost* host) {
  TarnObjectPtr parent = old->Parent();
  // An object without a parent cannot be replaced in the tree; the caller gets null and no message
  // is logged.
  if (!parent) return nullptr;
  Json record = old->Values();
  record["!type"] = newType;
  // The record is loaded without children, because the living child objects are moved over below
  // rather than made a second time.
  record["children"] = Json::array();
  TarnObjectPtr made = loadobject(record, palette, host);
  if (!made) {
    Log().Warning(Fmt("Kept {}: no class {} to convert it to", old->DebugText(), newType));
    return nullptr;
  }
  // The loop walks its own copy of the list, since append_child takes the children away from `old`
  // meanwhile.
  std::vector<TarnObjectPtr> kids = old->Children();
  for (const auto& c : kids) made->append_child(c);
  parent->append_child(made);
  parent->delete_child(*old);
  return made;
}

// A whole number held or spelled by the value, else the opening fails.
long long WholeNumber(const TarnObject& obj, std::string_view name) {
  Json v = obj.GetProperty(name);
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // A fraction is refused: 320.0 gives 320, while 320.5 falls through to the exception at the
    // end.
    if (d == static_cast<double>(static_cast<long long>(d))) return static_cast<long long>(d);
  }
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    auto b = s.find_first_not_of(" \t\r\n");
    auto e = s.find_last_not_of(" \t\r\n");
    if (b != std::string::npos) {
      // Only the trimmed part is parsed: for " 480 " `b` is 1 and `e` is 3, which leaves the three
      // characters "480". A blank text never gets here and ends in the exception.
      if (auto n = ParseWholeNumber(std::string_view(s).substr(b, e - b + 1), NumberSign::Allowed)) return *n;
    }
  }
  throw std::invalid_argument(Fmt("The {} of {} is not a whole number: {}", name, obj.DebugText(), v.dump()));
}

// The copy is taken from the file on disk, which still holds the old format because the steps work
// in memory. It has to be offered before controls are converted, so that an exception here leaves
// them untouched.
void OfferBackup(const TarnObjectPtr& project, IHost* host) {
  const std::string file = project->GetText("filename");
  // Without a file name or a host there is nobody to ask and nothing to copy; the conversion then
  // goes on without a backup.
  if (file.empty() || !host) return;
  const std::string folder = ProjectFolder(file);
  // For "shop.project" the proposed name is "shop_upgrade_backup.project", in the same folder.
  const std::string proposed =
      Substitute(fs::path(file).filename().string(), ".project", "_upgrade_backup.project");
  std::optional<std::string> chosen;
  if (auto* dialogs = dynamic_cast<IFileDialogHost*>(host)) {
    IFileDialogHost::SaveRequest req;
    req.message = Translate("Backup Your Project");
    req.folder = folder;
    req.defaultName = proposed;
    req.wildcard = Translate("Tarn/Kestrel Projects (*.project)|*.project");
    req.confirmOverwrite = true;
    chosen = dialogs->SaveFileDialog(req);
  } else {
    std::string target = (fs::path(folder) / proposed).string();
    std::string text = Substitute(
        Translate("Save a copy of the project file as {path} before its controls are upgraded?"), "{path}",
        target);
    if (host->MessageBox(text, Translate("Backup Your Project"), MB_YES_NO | MB_ICON_QUESTION) == ANSWER_YES)
      chosen = target;
  }
  // Declining or cancelling only skips the copy; the caller converts the controls all the same.
  if (!chosen || chosen->empty()) return;
  std::error_code ec;
  // The comparison is by file identity, not by spelling, so another path to the same file is
  // recognised too. A target that does not exist yet is sorted out first, as equivalent reports an
  // error for it.
  if (fs::exists(*chosen, ec) && fs::equivalent(*chosen, file, ec)) {
    // Copying the file over itself would only fail; the original is the backup.
    Log().Warning(Fmt("Backup of {} not made: it is the project file itself", file));
    return;
  }
  SafeSave(*chosen, ReadWholeFile(file));
  Log().Info(Fmt("Backed up {} as {}", file, *chosen));
}

// A converted type such as "Slider_jqm14" no longer ends in "_jqm" and so is not old any more.
// "Grid" is the exception: it keeps its name and counts as old before and after its conversion.
bool IsOldControl(const std::string& type) {
  return EndsWith(type, "_jqm") || type == "Button" || type == "Text" || type == "Textarea" ||
         type == "TitleBar" || type == "Grid";
}

std::string NewControlType(const std::string& type) {
  if (type == "Button") return "Button_jqm14";
  if (type == "Text") return "TextBox_jqm14";
  if (type == "Textarea") return "Textarea_jqm14";
  if (type == "TitleBar") return "HeaderBar_jqm14";
  if (type == "Grid") return "Grid";
  // The other old types just gain the number: "Slider_jqm" becomes "Slider_jqm14". Callers pass
  // only types that IsOldControl accepts.
  return type + "14";
}

// The object has its new type by now, so the old one comes as a separate argument and selects the
// branch. Types without a branch, such as "Grid", get only the common changes at the top.
void ConvertControl(TarnObject& o, const std::string& old) {
  o.StoreValue("theme", "");
  if (Truthy(o.GetProperty("corners"))) o.StoreValue("corners", "");
  // The four font values are cleared together, and only when a family is set; without one, a size,
  // style or weight of its own survives.
  if (Truthy(o.GetProperty("fontFamily")))
    for (const char* n : {"fontFamily", "fontSize", "fontStyle", "fontWeight"}) o.StoreValue(n, "");
  Swap(o, "scroll_options", "bounce:true, zoom:false", "mouseWheel:true, scrollbars:true, bounce:true, zoom:false");

  if (old == "Button_jqm") {
    o.StoreValue("corners", "");
    o.StoreValue("height", "auto");
    Swap(o, "icon", "none", "");
    Swap(o, "backgroundColor", "black", "");
    Swap(o, "mini", "true", "ui-mini");
  } else if (old == "TextBox_jqm") {
    o.StoreValue("height", "auto");
    Swap(o, "backgroundColor", "white", "transparent");
    Swap(o, "mini", "true", "ui-mini");
    Swap(o, "color", "black", "");
  } else if (old == "Textarea_jqm") {
    Swap(o, "color", "black", "");
  } else if (old == "FlipToggle_jqm") {
    o.StoreValue("height", "auto");
    o.StoreValue("width", "auto");
  } else if (old == "Slider_jqm") {
    o.StoreValue("height", "auto");
    o.StoreValue("ThemeSlider", "");
  } else if (old == "Select_jqm") {
    o.StoreValue("height", "auto");
    o.StoreValue("overlayTheme", "");
  } else if (old == "RadioButton_jqm" || old == "Checkbox_jqm") {
    o.StoreValue("height", "auto");
  } else if (old == "TitleBar") {
    for (const char* side : {"left", "right"}) {
      std::string s(side);
      // Per side, a style that is not empty means the button is in use: "leftButtonNames" is then
      // copied to "leftButtonName". Otherwise the name is emptied and the icon becomes the text
      // "false".
      if (Truthy(o.GetProperty(s + "ButtonStyle"))) {
        o.StoreValue(s + "ButtonName", o.GetProperty(s + "ButtonNames"));
      } else {
        o.StoreValue(s + "ButtonName", "");
        o.StoreValue(s + "ButtonIcon", "false");
      }
    }
  } else if (old == "Button") {
    o.StoreValue("height", "auto");
    o.StoreValue("padding", "0");
    Swap(o, "class", "tarnbutton", "");
  } else if (old == "Text") {
    o.StoreValue("height", "auto");
  }
}

// The old type of a control: its own, or the one its record had before
// RetypeOldRecords gave it the new type.
std::string OldType(const TarnObject& o) {
  const Json* old = o.StoredValue(OLD_TYPE);
  return old && old->is_string() ? old->get<std::string>() : o.Type();
}

}  // namespace

void RetypeOldRecords(Json& record, int version, const Palette& palette) {
  if (!record.is_object()) return;
  auto t = record.find("!type");
  if (t != record.end() && t->is_string()) {
    const std::string type = t->get<std::string>();
    std::string retyped;
    // The version limits match the steps that deal with the marks: 3to4 for the old controls and
    // 4to5 for "Generic". A version 4 record can therefore only be retyped to "Container".
    if (version < 4 && IsOldControl(type)) retyped = NewControlType(type);
    if (version < 5 && type == "Generic") retyped = "Container";
    // A type the palette still has is left for Remake, and one whose successor is missing too
    // stays unchanged. "Grid" maps to itself and is never marked.
    if (!retyped.empty() && retyped != type && !palette.Find(type) && palette.Find(retyped)) {
      *t = retyped;
      // Adding a key may invalidate the iterator `t`, so the new type is written before this, and
      // "children" is looked up only afterwards.
      record[OLD_TYPE] = type;
    }
  }
  auto kids = record.find("children");
  if (kids == record.end() || !kids->is_array()) return;
  // Children are visited whether or not their parent was retyped; an entry that is not an object
  // returns at once.
  for (auto& child : *kids) RetypeOldRecords(child, version, palette);
}

void upgrade_project0to1(const TarnObjectPtr& project, const Palette&, IHost*) {
  for (const auto& o : walk_project(project)) {
    if (o->HasProperty("scrolling") && Truthy(o->GetProperty("scrolling"))) {
      for (auto [from, to] : {std::pair{"scrollheight", "height"}, std::pair{"scrollwidth", "width"}}) {
        if (!o->HasProperty(from)) continue;
        std::string t = o->GetText(from);
        auto b = t.find_first_not_of(" \t\r\n\f\v");
        auto e = t.find_last_not_of(" \t\r\n\f\v");
        std::string trimmed = b == std::string::npos ? "" : t.substr(b, e - b + 1);
        // "600" in scrollheight replaces height, while " 0 " is trimmed to "0" and leaves height
        // alone. The value is stored as it was, not in its trimmed form.
        if (trimmed != "0") o->StoreValue(to, o->GetProperty(from));
      }
    }
    // The shadows belong to the class: hidden for every object of it from now on.
    for (const char* shadow : {"_scrollheight", "_scrollwidth"}) {
      Json* s = o->Class()->FindAttributeMutable(shadow);
      if (s && s->is_object()) (*s)["type"] = "hidden";
    }
  }
  SetVersion(project, 1);
}

void upgrade_project1to2(const TarnObjectPtr& project, const Palette&, IHost*) {
  for (const auto& o : walk_project(project)) {
    // Names come from the class and from the object's own values, since either may have some the
    // other lacks. Collecting them first also means StoreValue below does not disturb a running
    // walk over the values.
    std::vector<std::string> names = o->Class()->AttributeNames();
    for (auto it = o->Values().begin(); it != o->Values().end(); ++it) names.push_back(it.key());
    // unique drops only neighbouring duplicates, so the names must be sorted first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const auto& name : names) {
      const Json* shadow = o->Shadow(name);
      if (!shadow || !shadow->is_object() || !shadow->contains("type")) continue;
      const Json& type = (*shadow)["type"];
      if (type != "file" && type != "image") continue;
      Json v = o->GetProperty(name);
      if (!v.is_string() || v.get_ref<const std::string&>().empty()) continue;
      std::string s = v.get<std::string>();
      // A path such as "images\logo.png" becomes "images/logo.png".
      std::replace(s.begin(), s.end(), '\\', '/');
      o->StoreValue(name, std::move(s));
    }
  }
  SetVersion(project, 2);
}

void upgrade_project2to3(const TarnObjectPtr& project, const Palette&, IHost*) {
  for (const auto& o : walk_project(project))
    if (o->Type() == "Form") Swap(*o, "fullScreen", "True", "true");
  SetVersion(project, 3);
}

void upgrade_project3to4(const TarnObjectPtr& project, const Palette& palette, IHost* host) {
  for (const auto& o : walk_project(project)) {
    // The first old control found is enough: upgrade_jqm14 walks the whole project itself and
    // changes the tree, so this walk stops. A project without old controls sees no backup
    // question, and its pages keep their theme.
    if (IsOldControl(OldType(*o))) {
      upgrade_jqm14(project, palette, host);
      break;
    }
  }
  SetVersion(project, 4);
}

void upgrade_jqm14(const TarnObjectPtr& project, const Palette& palette, IHost* host) {
  OfferBackup(project, host);
  // Controls are collected first and converted after the walk, because Remake adds and deletes
  // objects in the tree. A collected child of a re-made control stays the same object, now under
  // the new parent.
  std::vector<TarnObjectPtr> old;
  for (const auto& o : walk_project(project)) {
    if (o->Type() == "Page") {
      o->StoreValue("theme", "a");
      Swap(*o, "backgroundimage", "tarn/images/backgroundStripes.png", "");
    }
    if (IsOldControl(OldType(*o))) old.push_back(o);
  }
  for (const auto& o : old) {
    // The old type is copied before the mark is removed; afterwards OldType would give the new
    // type.
    std::string type = OldType(*o);
    if (type != o->Type()) {  // made with its new type already: converted in its place
      o->RemoveValue(OLD_TYPE);
      ConvertControl(*o, type);
      continue;
    }
    TarnObjectPtr made = Remake(o, NewControlType(type), palette, host);
    // When Remake fails, the control keeps its old type, so its values must stay as they were as
    // well.
    if (made) ConvertControl(*made, type);
  }
}

void upgrade_project4to5(const TarnObjectPtr& project, const Palette& palette, IHost* host) {
  for (const auto& o : walk_project(project)) {
    const std::string type = o->Type();
    if (type == "Page") {
      Swap(*o, "splashscreen", "{_tarndir}tarn/images/SplashScreen.png", "tarn/images/SplashScreen.png");
    } else if (type == "Form") {
      // A form whose size is not a whole number, such as "auto", makes WholeNumber throw, and the
      // opening fails.
      o->StoreValue("designWidth", WholeNumber(*o, "width"));
      o->StoreValue("designHeight", WholeNumber(*o, "height"));
    } else if (type == "RadioButton_jqm14") {
      o->StoreValue("fontSize", "16");
    } else if (type == "Generic") {
      // The result is not needed: without a "Container" class the object simply stays "Generic".
      Remake(o, "Container", palette, host);
    } else if (OldType(*o) == "Generic") {
      // RetypeOldRecords made this object a "Container" already, so only the mark is left to
      // remove.
      o->RemoveValue(OLD_TYPE);
    }
  }
  SetVersion(project, 5);
}

void upgrade_project5to6(const TarnObjectPtr& project, const Palette&, IHost*) {
  for (const auto& o : walk_project(project))
    for (const char* name : {"_borderscss", "_fontscss"})
      if (o->HasStoredValue(name)) o->RemoveValue(name);
  SetVersion(project, 6);
}

void upgrade_project6to7(const TarnObjectPtr& project, const Palette&, IHost*) {
  for (const auto& o : walk_project(project)) Swap(*o, "hidden", "hidden='true'", "display:none; ");
  SetVersion(project, 7);
}

void upgrade_project7to8(const TarnObjectPtr& project, const Palette&, IHost*) {
  for (const auto& o : walk_project(project)) {
    // The doubled braces go first, so that the later pairs find their names: "{{hstitle}}" becomes
    // "{hstitle}" and then "{title}".
    ReplaceIn(*o, "PWA_Manifest",
              {{"{{", "{"}, {"}}", "}"}, {"{hstitle}", "{title}"}, {"{spdesc}", "{description}"}, {"{spicon}", "{icon}"}});
    ReplaceIn(*o, "electronPackage", {{"{{", "{"}, {"}}", "}"}});
    if (o->HasProperty("disablePWA")) {
      Json v = o->GetProperty("disablePWA");
      bool keep = v.is_string() && (v.get_ref<const std::string&>().empty() || v.get_ref<const std::string&>() == "false");
      // Only an empty text and the text "false" are kept. Anything else, a boolean false included,
      // becomes the empty text.
      if (!keep) o->StoreValue("disablePWA", "");
    }
  }
  SetVersion(project, 8);
}

void upgrade_project8to9(const TarnObjectPtr& project, const Palette&, IHost*) {
  for (const auto& o : walk_project(project)) {
    ReplaceIn(*o, "electronMain", {{"{{", "{"}, {"}}", "}"}});
    if (o->HasStoredValue("electronPackage")) o->RemoveValue("electronPackage");
  }
  SetVersion(project, 9);
}

void upgrade_project9to10(const TarnObjectPtr& project, const Palette&, IHost*) {
  static const std::string A =
      "<preference name='AndroidWindowSplashScreenAnimatedIcon' value='www/{phoneGapSplash}' />";
  static const std::string B =
      "<preference name='AndroidWindowSplashScreenBackground' value='{splashBackground}' />";
  static const std::string C =
      "<preference name='AndroidWindowSplashScreenAnimatedIcon' value='resources/splashTemplate.png' />";
  // The doubled block has to be tried before the single one. If AB went first, it would match
  // twice inside ABAB and leave two CB blocks instead of one. The match needs a bare line feed
  // between the lines.
  static const std::string ABAB = A + "\n" + B + "\n" + A + "\n" + B;
  static const std::string AB = A + "\n" + B;
  static const std::string CB = C + "\n" + B;
  for (const auto& o : walk_project(project)) {
    ReplaceIn(*o, "configxml",
              {{"<icon src='{icon}' />", "<icon src='resources/iconTemplate.png' />"},
               {"xmlns = \"", "xmlns=\""},
               {ABAB, CB},
               {AB, CB}});
  }
  SetVersion(project, 10);
}

MigrationStep FindMigration(int fromVersion) {
  static const MigrationStep steps[] = {
      upgrade_project0to1, upgrade_project1to2, upgrade_project2to3, upgrade_project3to4, upgrade_project4to5,
      upgrade_project5to6, upgrade_project6to7, upgrade_project7to8, upgrade_project8to9, upgrade_project9to10,
  };
  // The index is the version a step starts from, so steps[3] leads from 3 to 4. A new step belongs
  // at the end of the table, together with a higher PROJECT_VERSION.
  if (fromVersion < 0 || fromVersion >= static_cast<int>(std::size(steps))) return nullptr;
  return steps[fromVersion];
}

void UpgradeProject(const TarnObjectPtr& project, int fromVersion, const Palette& palette, IHost* host) {
  // A project already at PROJECT_VERSION or above runs no step. A gap in the table throws, with
  // the earlier steps already applied to the tree in memory.
  for (int v = fromVersion; v < TarnBuild::PROJECT_VERSION; ++v) {
    MigrationStep step = FindMigration(v);
    if (!step) throw std::invalid_argument(Fmt("No step upgrade_project{}to{}", v, v + 1));
    Log().Debug(Fmt("upgrade_project{}to{}", v, v + 1));
    step(project, palette, host);
  }
}

}  // namespace kestrel::TarnLoader

/*
 * Builds the data for code completion and answers look-ups in it. InitAutoComplete fills
 * auto_assoc from the YAML file and auto_objs in layers: the CSV rows, then for each palette class
 * its `_actypes` and `_acprops`, then its properties; a later layer replaces a member of the same
 * name. GetAutoList turns the first name into a type, through auto_assoc or else the project's
 * object ids, and follows the members' types from there, so the model must be loaded before it can
 * list anything.
 */
#include "model/code/Completion.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "model/code/Csv.h"
#include "model/code/Unicode.h"
#include "model/code/Yaml.h"
#include "model/host/Host.h"

namespace kestrel {

namespace {

const log::Logger& Log() { return log::GetLogger("Completion"); }

std::string Printed(const std::optional<std::string>& value) { return value ? *value : "None"; }

// A text value, a list of texts joined by line ends, or nothing.
std::optional<std::string> TextOf(const Json* value) {
  // Accepts the null that Member gives for an absent key, so the two calls can be nested.
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_array()) {
    std::string joined;
    for (const auto& item : *value) {
      // Entries that are no text are dropped; a list without any text gives an empty text, which
      // NonEmpty turns into nothing.
      if (!item.is_string()) continue;
      if (!joined.empty()) joined += "\n";
      joined += item.get<std::string>();
    }
    return joined;
  }
  return std::nullopt;
}

const Json* Member(const Json& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}

std::optional<std::string> NonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

// "associations" and "superclasses" of autocomplete.js.
struct YamlData {
  std::map<std::string, std::string> associations;
  std::map<std::string, std::vector<std::string>> superclasses;
};

YamlData ReadYamlData(const std::string& path) {
  YamlData data;
  Json doc;
  try {
    // A read or parse error ends here in an empty result, and InitAutoComplete goes on with the
    // CSV and the palette.
    doc = ParseYaml(ReadWholeFile(path));
  } catch (const std::exception& e) {
    Log().Error(Fmt("Completion associations not loaded from {}: {}", path, e.what()));
    return data;
  }
  if (!doc.is_object()) {
    Log().Error(Fmt("{} is not a map of \"associations\" and \"superclasses\"", path));
    return data;
  }
  const Json* assoc = Member(doc, "associations");
  if (assoc && assoc->is_object()) {
    for (const auto& [name, type] : assoc->items()) {
      if (type.is_string())
        data.associations[name] = type.get<std::string>();
      else
        Log().Warning(Fmt("{}: association of {} is no type name", path, name));
    }
  } else {
    Log().Warning(Fmt("{}: no \"associations\" map", path));
  }
  const Json* supers = Member(doc, "superclasses");
  if (supers && supers->is_object()) {
    for (const auto& [type, list] : supers->items()) {
      if (!list.is_array()) {
        Log().Warning(Fmt("{}: superclasses of {} are no list", path, type));
        continue;
      }
      auto& names = data.superclasses[type];
      for (const auto& name : list)
        if (name.is_string()) names.push_back(name.get<std::string>());
    }
  } else {
    Log().Warning(Fmt("{}: no \"superclasses\" map", path));
  }
  return data;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

std::string ACItem::ToString() const { return Fmt("ACItem(desc={}, actype={})", Printed(desc), Printed(actype)); }

void ACMembers::Set(const std::string& name, ACItem item) {
  auto it = index_.find(name);
  if (it != index_.end()) {
    items_[it->second].second = std::move(item);
    return;
  }
  // index_ holds each name's position in items_. Nothing is erased, so positions stay valid; a new
  // name must enter both, with items_.size() read before the item is added.
  index_.emplace(name, items_.size());
  items_.emplace_back(name, std::move(item));
}

const ACItem* ACMembers::Find(const std::string& name) const {
  // The pointer reaches into items_; a later Set of a new name may move the items and leave it
  // dangling.
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &items_[it->second].second;
}

std::string ACObject::ToString() const {
  std::string types, props;
  for (const auto& t : actypes) types += (types.empty() ? "" : ", ") + Quoted(t);
  for (const auto& [name, item] : acprops.Items())
    props += (props.empty() ? "" : ", ") + Quoted(name) + ": " + item.ToString();
  return Fmt("ACObject(actypes=[{}], acprops={{{}}})", types, props);
}

void CompletionModel::InitAutoComplete(const std::string& langDir, const Palette& palette) {
  const std::filesystem::path dir(langDir);
  YamlData yaml = ReadYamlData((dir / "autocomplete.js").string());
  auto_assoc = std::move(yaml.associations);
  auto_objs.clear();

  const std::string csvPath = (dir / "autocomplete.csv").string();
  std::string csvText;
  try {
    csvText = ReadWholeFile(csvPath);
  } catch (const std::exception& e) {
    Log().Error(Fmt("Completion members not loaded: {}", e.what()));
  }
  std::set<std::string> typesWithRows;
  int rowNumber = 0;
  for (const auto& row : ParseCsv(csvText)) {
    ++rowNumber;
    if (row.size() < 2) {
      Log().Warning(Fmt("{} row {}: fewer than two fields, skipped", csvPath, rowNumber));
      continue;
    }
    const std::string& type = row[0];
    ACObject& record = auto_objs[type];
    // insert answers true at the type's first row only, so its supertypes are copied once. A type
    // listed under "superclasses" that has no CSV row gets none from there.
    if (typesWithRows.insert(type).second) {
      auto supers = yaml.superclasses.find(type);
      record.actypes = supers == yaml.superclasses.end() ? std::vector<std::string>{} : supers->second;
    }
    // The fields are type, member, the member's type and description; a row of two fields gives a
    // member with neither type nor description.
    std::optional<std::string> desc = CompletionRowDesc(row);
    if (desc) desc = Translate(*desc);
    std::optional<std::string> actype = row.size() > 2 ? NonEmpty(row[2]) : std::nullopt;
    record.acprops.Set(row[1], ACItem(desc, actype));
  }

  for (const auto& cls : palette.Classes()) {
    // operator[] adds the type when the CSV had no row for it. Otherwise the palette's supertypes
    // go behind those from the YAML file, and its members replace the CSV's or follow them.
    ACObject& record = auto_objs[cls->Name()];
    if (const Json* types = cls->FindAttribute("_actypes"); types && types->is_array()) {
      for (const auto& t : *types)
        if (t.is_string()) record.actypes.push_back(t.get<std::string>());
    }
    if (const Json* props = cls->FindAttribute("_acprops"); props && props->is_object()) {
      for (const auto& [name, spec] : props->items()) {
        if (spec.is_object())
          record.acprops.Set(name,
                             ACItem(NonEmpty(TextOf(Member(spec, "desc"))), NonEmpty(TextOf(Member(spec, "actype")))));
        else
          record.acprops.Set(name, ACItem());
      }
    }
    for (const auto& name : cls->PropertyNames()) {
      const Json* shadow = cls->Shadow(name);
      if (shadow && !shadow->empty()) {
        // Only a boolean true hides the property; a text or a number here does not.
        const Json* ignore = Member(*shadow, "acignore");
        if (ignore && ignore->is_boolean() && ignore->get<bool>()) continue;
        // The name shown is also the key in acprops, so a property with a display name is found
        // under that name in later look-ups.
        std::string shown = name;
        if (const Json* display = Member(*shadow, "display");
            display && display->is_string() && !display->get<std::string>().empty())
          shown = display->get<std::string>();
        record.acprops.Set(
            shown, ACItem(NonEmpty(TextOf(Member(*shadow, "desc"))), NonEmpty(TextOf(Member(*shadow, "actype")))));
      }
      // A name without a shadow is the model's own (children, the cache's
      // hash): code never reaches it, so it is not offered.
    }
  }
  Log().Debug(Fmt("Completion model: {} associations, {} types", auto_assoc.size(), auto_objs.size()));
}

AutoList CompletionModel::GetAutoList(const std::vector<std::string>& names, const TarnObjectPtr& project) const {
  if (names.empty()) return {};
  std::optional<std::string> type;
  // An association wins over a project object with the same id; one with an empty type name is
  // passed over and the ids are tried.
  if (auto it = auto_assoc.find(names[0]); it != auto_assoc.end() && !it->second.empty())
    type = it->second;
  else
    type = GetWidgetType(names[0], project);
  if (!type) return {};
  auto found = auto_objs.find(*type);
  if (found == auto_objs.end()) return {};

  const ACObject* current = &found->second;
  std::optional<std::string> desc;
  // For {"a", "b", "c"}, b must have a known type for the walk to reach c. With one name the loop
  // does not run, and the members of its type are listed with no description.
  for (std::size_t i = 1; i < names.size(); ++i) {
    const ACItem* member = current->acprops.Find(names[i]);
    desc = member ? member->desc : std::nullopt;
    if (member && member->actype && !member->actype->empty()) {
      if (auto next = auto_objs.find(*member->actype); next != auto_objs.end()) {
        current = &next->second;
        continue;
      }
    }
    // The walk stops at a member that is unknown or leads to no known type: its description counts
    // if it was the last name, otherwise the answer is empty.
    if (i + 1 < names.size()) desc = std::nullopt;
    return {{}, desc};
  }

  // Own members, then those of each supertype (one level), each name once.
  AutoList list{{}, desc};
  std::set<std::string> seen;
  auto gather = [&](const ACObject& record) {
    for (const auto& [name, item] : record.acprops.Items())
      if (seen.insert(name).second) list.names.push_back(name);
  };
  gather(*current);
  for (const auto& super : current->actypes)
    if (auto it = auto_objs.find(super); it != auto_objs.end()) gather(it->second);
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(list.names.size());
  // Lower-case keys are made once per name rather than in each comparison; the stable sort leaves
  // names that differ only in case in the order gathered.
  for (auto& name : list.names) keyed.emplace_back(unicode::ToLower(name), std::move(name));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) list.names[i] = std::move(keyed[i].second);
  return list;
}

std::optional<std::string> CompletionRowDesc(const std::vector<std::string>& row) {
  if (row.size() > 3 && !row[3].empty()) return row[3];
  return std::nullopt;
}

std::string CompletionDataDir() { return (std::filesystem::path(TarnBuild::INSTALL_DIR()) / "lang").string(); }

std::optional<std::string> GetWidgetType(const std::string& name, const TarnObjectPtr& start) {
  // Without a start object GetAutoList works from the associations alone.
  if (!start) return std::nullopt;
  const std::string wanted = unicode::ToLower(name);
  for (const auto& object : TarnLoader::walk_project(start))
    if (unicode::ToLower(object->Id()) == wanted) return CleanClassName(*object);
  return std::nullopt;
}

std::string CleanClassName(const TarnObject& object) { return object.Class()->Name(); }

}  // namespace kestrel

// The completion model behind the code editors' member lists: which names
// stand for which types (auto_assoc), which members each type has and of
// which type each member is (auto_objs), and which supertypes lend a type
// their members. Loaded once at start-up from "autocomplete.js" (YAML),
// "autocomplete.csv" and the palette; project objects are found by id.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/object/PaletteClass.h"
#include "model/object/TarnObject.h"

namespace kestrel {

// One member of a type. No type, or an empty type name, leads nowhere.
struct ACItem {
  std::optional<std::string> desc;
  std::optional<std::string> actype;

  ACItem() = default;
  ACItem(std::optional<std::string> d, std::optional<std::string> t) : desc(std::move(d)), actype(std::move(t)) {}
  bool operator==(const ACItem&) const = default;
  // "ACItem(desc=..., actype=...)", for logs.
  std::string ToString() const;
};

// Members in the order they were added; setting a member again replaces it
// in its old place.
class ACMembers {
 public:
  void Set(const std::string& name, ACItem item);
  const ACItem* Find(const std::string& name) const;
  const std::vector<std::pair<std::string, ACItem>>& Items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<std::pair<std::string, ACItem>> items_;
  std::unordered_map<std::string, std::size_t> index_;
};

// One type: its supertypes in order and its members.
struct ACObject {
  std::vector<std::string> actypes;
  ACMembers acprops;
  // "ACObject(actypes=[...], acprops={...})", for logs.
  std::string ToString() const;
};

// The answer of a look-up: the members that can follow, sorted without
// regard to case, and the description of the last member named.
struct AutoList {
  std::vector<std::string> names;
  std::optional<std::string> desc;
};

class CompletionModel {
 public:
  // Name used in code (a global object or variable) -> type name. The code
  // editors replace it while the user edits (arrays of the code -> "Array").
  std::map<std::string, std::string> auto_assoc;
  // Type name -> type.
  std::map<std::string, ACObject> auto_objs;

  // Loads "autocomplete.js" and "autocomplete.csv" from `langDir`, then the
  // members of every palette class. A missing or unreadable file, a missing
  // key or a short row is logged and passed over: what could be read stays.
  void InitAutoComplete(const std::string& langDir, const Palette& palette);

  // `names`: the parts of the dotted expression before the part being typed.
  // The first is looked up in auto_assoc (exact case), else among the ids of
  // `project`'s objects (any case); later ones walk the members' types.
  AutoList GetAutoList(const std::vector<std::string>& names, const TarnObjectPtr& project) const;
};

// The description of an "autocomplete.csv" row as written (its fourth
// field), which the completion shows translated; nothing when it has none.
std::optional<std::string> CompletionRowDesc(const std::vector<std::string>& row);

// The "lang" folder of the installation.
std::string CompletionDataDir();

// The type name of the first object, in walk order from `start`, whose id
// equals `name` when case is ignored; nothing when none does.
std::optional<std::string> GetWidgetType(const std::string& name, const TarnObjectPtr& start);

// The object's type name: its palette type name, or a built-in class's own name.
std::string CleanClassName(const TarnObject& object);

}  // namespace kestrel

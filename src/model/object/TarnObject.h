// The project object model: every object of a project is a TarnObject made
// from a palette class (PaletteClass.h). The built-in classes TarnProject,
// TarnPage, TarnForm, TarnCode and TarnWidget are the C++ classes objects are
// made as; which one follows from the palette class (its first built-in base
// in C3 order).
//
// Reading an attribute (GetProperty):
//   1. the page's "id" is its computed id (TarnPage::ComputedId);
//   2. else the object's value map, when it holds the name;
//   3. else the class attribute, looked up along the class's C3 order
//      (the entry itself, then its bases, ending with TarnObject);
//   4. else null.
// The value map is an ordered JSON map: "_uuid" first, then a deep copy of
// every property default of the class in code-point order, then names only
// the object's record had, in the record's order. Its "children" entry keeps
// its place in that order but stays an empty list: the children themselves are
// objects, held by Children().
//
// Templates read an object through TemplateObject: its members are its
// template variables (all_vars): the value map (with "children" as the child
// objects and the page's stored "id"), the links "_parent" and "_form", then
// every class attribute not in the value map, except names beginning "__".
//
// Ownership: a parent holds its children by shared_ptr; the parent and form
// links are weak, so an object taken out of the tree lives on while anyone
// (a view, the clipboard, an event) still holds it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/host/Host.h"
#include "model/object/PaletteClass.h"
#include "model/template/JFormat.h"

namespace kestrel {

class TarnObject;
using TarnObjectPtr = std::shared_ptr<TarnObject>;

// What generation needs of the controller; set on the project and page by the
// generator and handed down to children. The controller outlives every link.
class IObjectController {
 public:
  virtual ~IObjectController() = default;
  // Posts a status-bar text and lets the event loop run once.
  virtual void PostStatusText(const std::string& text) = 0;
  // The controller's open project (the translator scans it for names).
  virtual TarnObjectPtr CurrentProject() const = 0;
};

class TarnObject : public std::enable_shared_from_this<TarnObject>, public TemplateObject {
 public:
  virtual ~TarnObject() = default;
  TarnObject(const TarnObject&) = delete;
  TarnObject& operator=(const TarnObject&) = delete;

  // Construction: makes `_uuid`, the shared translator on first use, and the
  // value map from the class's property defaults (deep copies; the page skips
  // "id"). Made as the built-in C++ class of `cls`.
  static TarnObjectPtr Create(PaletteClassPtr cls);
  // ... then runs Load(record, palette, host).
  static TarnObjectPtr Create(PaletteClassPtr cls, const Json& record, const Palette& palette,
                              IHost* host);
  static TarnObjectPtr Create(PaletteClassPtr cls, Json&& record, const Palette& palette, IHost* host);

  const PaletteClassPtr& Class() const { return class_; }
  BuiltinKind Kind() const { return class_->Kind(); }
  // The palette type name (`_type`), the "!type" of the object's record.
  std::string Type() const;
  // "<Type id uuid>": for log lines and ProjectError texts.
  std::string DebugText() const;
  std::string Uuid() const;

  // ---- values
  const Json& Values() const { return values_; }
  // Direct access to the value map (loading, migrations); counts as a change.
  Json& MutableValues() {
    NoteValueChange();
    return values_;
  }
  // The value map's entry, or null pointer; never the class default.
  const Json* StoredValue(std::string_view name) const;
  // StoredValue("id"), looked for first where it was last found: new ids
  // read the id of every object of the project.
  const Json* StoredId() const;
  bool HasStoredValue(std::string_view name) const { return StoredValue(name) != nullptr; }
  // A value equal to the one held (the same JSON type and text) changes nothing.
  void StoreValue(const std::string& name, Json value);
  // After this a read gives the class default again.
  void RemoveValue(std::string_view name);

  // Attribute read as described at the top of this file.
  virtual Json GetProperty(std::string_view name) const;
  // Stores in the value map; the page ignores "id".
  virtual void SetProperty(const std::string& name, Json value);
  // In the value map or on the class.
  bool HasProperty(std::string_view name) const;
  // A read as text: a text as it is, absent or null as empty, others as JSON.
  std::string GetText(std::string_view name) const;
  // The class attribute alone (value map ignored), null when absent.
  Json GetClassAttribute(std::string_view name) const { return class_->GetAttribute(name); }
  // The shadow map `_name` of a property, or null pointer.
  const Json* Shadow(std::string_view property) const { return class_->Shadow(property); }
  // Whether the property holds an event's handler (its shadow's type is "js").
  bool IsEventProperty(std::string_view property) const;
  // The event properties of the class and of the stored values, sorted.
  std::vector<std::string> EventProperties() const;
  // GetProperty("id") as text (the page's computed id).
  std::string Id() const { return GetText("id"); }

  // ---- tree
  const std::vector<TarnObjectPtr>& Children() const { return children_; }
  TarnObjectPtr Parent() const { return parent_.lock(); }
  TarnObjectPtr Form() const { return form_.lock(); }
  // True for a child of this object or of any descendant; not for itself.
  bool is_child(const TarnObject& object) const;
  // Sets the form link of this object and its whole subtree.
  void set_form(const TarnObjectPtr& form);
  // Parent link, the nearest form of this object and its ancestors (this one
  // first) for the child's subtree, then appended last. The child is not taken
  // out of a previous parent.
  void append_child(const TarnObjectPtr& child);
  // Throws std::invalid_argument when the child is not there.
  void delete_child(const TarnObject& child);
  // Moves the child by `offset` (list-insert rules: past the end is the end,
  // negative counts from the end); with to_limit and offset != 0 to the start
  // or end. Throws std::invalid_argument when the child is not there.
  void reorder_child(const TarnObject& child, long offset, bool to_limit = false);

  // ---- ids
  // Largest N over the subtree for stored ids of the form prefix + digits;
  // 0 when none. Digits too long for a 64-bit number are passed over.
  long long LastId(std::string_view prefix) const;
  // The cleaned wanted text (increment: followed by LastId + 1), or the empty
  // text when taken. Throws std::invalid_argument for an empty wanted text.
  std::string UniqueId(std::string_view wanted, bool increment = false) const;
  static std::string CleanId(std::string_view wanted);

  // ---- loading
  // Stores the record's values (except "!type") and replaces its "children"
  // by objects made with loadobject; children without a definition are
  // dropped with a logged warning. A "children" that is no list throws
  // ProjectFormatError. Messages go to `host` (null: logged only).
  void Load(const Json& record, const Palette& palette, IHost* host);
  // The same, taking the record's values instead of copying them.
  void Load(Json&& record, const Palette& palette, IHost* host);

  // ---- templates
  // The variable table of the object's own templates: one layer, the object.
  // Callers Set() preset variables before and AddObject() lays these over them.
  TemplateVars all_vars() const;
  // The names all_vars() answers, in order (value map, links, class attributes).
  std::vector<std::string> AllVarNames() const;
  std::optional<TemplateValue> TemplateMember(std::string_view name) const override;
  std::string TemplateText() const override { return DebugText(); }
  // The formatter of the object's class (`_jf`): one shared by all classes,
  // and one of the page's own.
  virtual const JFormatter& jf() const;

  // Resets cached_js_script_hash to NULL_MD5 on the whole subtree.
  void InvalidateCache();

  // Goes up after every change anywhere in the process that can change what
  // a scan of a project's code finds: a `script` or `language` value, a
  // loaded record, a child added, removed or moved. A scan made at one
  // revision holds while the revision stays.
  static std::uint64_t CodeRevision();
  // Goes up after every change of any object's values or children; a store
  // of the value already held is no change. Revision() is the count at this
  // object's last change, SubtreeRevision() the latest over its subtree: an
  // unchanged subtree keeps it, so what was made of it can be kept.
  static std::uint64_t ValueRevision();
  std::uint64_t Revision() const { return revision_; }
  std::uint64_t SubtreeRevision() const { return subtree_; }

  // ---- run-time links, never written to a file
  IObjectController* Controller() const { return controller_; }
  void SetController(IObjectController* controller) { controller_ = controller; }
  // Function declarations attached by the toolbox panel (`_functions`).
  const std::vector<TarnObjectPtr>& Functions() const { return functions_; }
  void SetFunctions(std::vector<TarnObjectPtr> functions) { functions_ = std::move(functions); }

 protected:
  explicit TarnObject(PaletteClassPtr cls);

 private:
  // `record`: the record Load will store next, or null.
  static TarnObjectPtr Create(PaletteClassPtr cls, const Json* record);
  void InitValues(const Json* record);
  void LoadRecord(Json& record, bool take, const Palette& palette, IHost* host);
 protected:
  // `values` becomes "_uuid", then the defaults of `cls` (without "id" when
  // skipId); those `record` holds are left null for its values to replace.
  static void FillValues(Json& values, const PaletteClass& cls, std::string uuid, bool skipId,
                         const Json* record = nullptr);
 private:
  // An id counts: the translator spells the page's element ids as declared.
  static bool AffectsCode(std::string_view name) { return name == "script" || name == "language" || name == "id"; }
  static void NoteCodeChange();
  void NoteValueChange();

  PaletteClassPtr class_;
  std::uint64_t revision_ = 0, subtree_ = 0;
  // The highest number after each prefix asked of LastId among the children's subtrees.
  struct IdMemo {
    std::uint64_t revision = 0;
    std::unordered_map<std::string, long long> best;
  };
  mutable std::unique_ptr<IdMemo> idMemo_;
  Json values_ = Json::object();
  mutable std::size_t idSlot_ = 0;
  std::vector<TarnObjectPtr> children_;
  std::weak_ptr<TarnObject> parent_;
  std::weak_ptr<TarnObject> form_;
  IObjectController* controller_ = nullptr;
  std::vector<TarnObjectPtr> functions_;
};

class TarnProject : public TarnObject {
 public:
  explicit TarnProject(PaletteClassPtr cls) : TarnObject(std::move(cls)) {}
  // Appends the page and gives it back.
  TarnObjectPtr AddPage(const TarnObjectPtr& page);
};

class TarnPage : public TarnObject {
 public:
  explicit TarnPage(PaletteClassPtr cls) : TarnObject(std::move(cls)) {}
  // "id" reads the computed id; writing "id" has no effect. The stored id
  // stays in the value map (StoredValue("id")).
  Json GetProperty(std::string_view name) const override;
  void SetProperty(const std::string& name, Json value) override;
  // From the base name of the parent project's `filename`: ".project" and
  // ".tlx" removed, the first character kept when a letter else "_", every
  // further one kept when a letter or digit else "_". Empty without a
  // parent, with an empty filename, or when nothing is left.
  std::string ComputedId() const;
  const JFormatter& jf() const override;
  static std::string ComputeId(std::string_view filename);
  // Appends a form or code module and gives it back.
  TarnObjectPtr AddForm(const TarnObjectPtr& formOrCode);
};

class TarnForm : public TarnObject {
 public:
  explicit TarnForm(PaletteClassPtr cls) : TarnObject(std::move(cls)) {}
  TarnObjectPtr AddWidget(const TarnObjectPtr& widget);
};

class TarnCode : public TarnObject {
 public:
  explicit TarnCode(PaletteClassPtr cls) : TarnObject(std::move(cls)) {}
};

class TarnWidget : public TarnObject {
 public:
  explicit TarnWidget(PaletteClassPtr cls) : TarnObject(std::move(cls)) {}
};

namespace TarnLoader {

// An object from a record: null (after a message box) when the record has no
// "!type" or names a type the palette lacks.
TarnObjectPtr loadobject(const Json& record, const Palette& palette, IHost* host);
// The same, taking the record's values (the record is left unspecified).
TarnObjectPtr loadobject(Json&& record, const Palette& palette, IHost* host);

// The object, then the walk of each child in order (depth first, pre-order).
// A snapshot: objects replaced while going through it do not change it.
std::vector<TarnObjectPtr> walk_project(const TarnObjectPtr& object);
// The first object in that order for which `pred` holds, or null; the walk
// stops there.
const TarnObject* find_in_walk(const TarnObject& object, const std::function<bool(const TarnObject&)>& pred);
// The same for a test of the class: asked once per class, of its first object.
const TarnObject* find_class_in_walk(const TarnObject& object, const std::function<bool(const TarnObject&)>& test);

}  // namespace TarnLoader

}  // namespace kestrel

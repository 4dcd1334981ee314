/*
 * Models palette classes with multiple inheritance and the palette that lists them by name. Build
 * checks the bases and fixes the lookup order once, and attribute lookups then walk that order
 * until a class has the name. The property, event and external lists drawn from the merged
 * attributes are cached per class and rebuilt when a process-wide revision has moved on. Code that
 * changes attributes must therefore raise that revision, as SetAttribute and FindAttributeMutable
 * do.
 */
#include "model/object/PaletteClass.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "base/StrFormat.h"
#include "model/exception/Errors.h"

namespace kestrel {

namespace {

// C3: the class, then the merge of its bases' orders and the list of bases.
std::vector<PaletteClass*> Linearise(PaletteClass* self, const std::vector<PaletteClassPtr>& bases) {
  // Copies of the orders, since the merge uses them up. If B and C both derive from A, a class D
  // with bases B, C starts with [B, A], [C, A], [B, C] and ends as D, B, C, A: A has to wait while
  // it still stands behind C.
  std::vector<std::vector<PaletteClass*>> seqs;
  for (const auto& b : bases) seqs.push_back(b->Mro());
  std::vector<PaletteClass*> direct;
  for (const auto& b : bases) direct.push_back(b.get());
  seqs.push_back(direct);

  std::vector<PaletteClass*> out{self};
  for (;;) {
    // Must come first in each round: the code below takes the front of each sequence and searches
    // from its second element.
    std::erase_if(seqs, [](const auto& s) { return s.empty(); });
    if (seqs.empty()) return out;
    PaletteClass* pick = nullptr;
    for (const auto& s : seqs) {
      PaletteClass* head = s.front();
      bool inTail = std::any_of(seqs.begin(), seqs.end(),
                                [&](const auto& t) { return std::find(t.begin() + 1, t.end(), head) != t.end(); });
      if (!inTail) {
        pick = head;
        break;
      }
    }
    // Every head stands behind another one, so no order suits all bases. Bases A, B with B derived
    // from A end here: A waits for B in B's order, and B waits for A in the list of bases.
    if (!pick) {
      std::string names;
      for (const auto& b : bases) names += (names.empty() ? "" : ", ") + b->Name();
      throw ProjectFormatError(Fmt("Cannot create a consistent class order for {} (bases {})", self->Name(), names));
    }
    out.push_back(pick);
    for (auto& s : seqs)
      if (s.front() == pick) s.erase(s.begin());
  }
}

}  // namespace

// The kind passed here is ignored, as Build finds the kind of a class that is not built in from
// its bases.
PaletteClassPtr PaletteClass::Make(std::string name, std::vector<PaletteClassPtr> bases, Json attributes) {
  return Build(std::move(name), false, BuiltinKind::Object, std::move(bases), std::move(attributes));
}

PaletteClassPtr PaletteClass::MakeBuiltin(std::string name, BuiltinKind kind, std::vector<PaletteClassPtr> bases,
                                          Json attributes) {
  return Build(std::move(name), true, kind, std::move(bases), std::move(attributes));
}

PaletteClassPtr PaletteClass::Build(std::string name, bool builtin, BuiltinKind kind,
                                    std::vector<PaletteClassPtr> bases, Json attributes) {
  if (!attributes.is_null() && !attributes.is_object())
    throw ProjectFormatError(Fmt("Class attributes of {} are not a map", name));
  // Runs before anything is built, because Linearise follows the base pointers without a null
  // test.
  std::set<const PaletteClass*> seen;
  for (const auto& b : bases) {
    if (!b) throw ProjectFormatError(Fmt("Class {} has an empty base", name));
    if (!seen.insert(b.get()).second) throw ProjectFormatError(Fmt("Duplicate base class {} of {}", b->Name(), name));
  }
  PaletteClassPtr cls(new PaletteClass());
  cls->name_ = std::move(name);
  cls->builtin_ = builtin;
  cls->bases_ = std::move(bases);
  if (attributes.is_object()) cls->own_ = std::move(attributes);
  // Set after the given attributes are taken over, so a "_type" among them gives way to the
  // class's name. It also turns a null map into an object.
  cls->own_["_type"] = cls->name_;
  // Needs bases_ in place. The order holds plain pointers to this class and its ancestors.
  cls->mro_ = Linearise(cls.get(), cls->bases_);
  if (builtin) {
    cls->kind_ = kind;
  } else {
    // The nearest built-in ancestor in lookup order decides. The class itself comes first in that
    // order but is not built in, so it is passed over.
    for (const PaletteClass* c : cls->mro_)
      if (c->builtin_) {
        cls->kind_ = c->kind_;
        break;
      }
  }
  return cls;
}

std::vector<std::string> PaletteClass::MroNames() const {
  std::vector<std::string> out;
  for (const PaletteClass* c : mro_) out.push_back(c->name_);
  return out;
}

bool PaletteClass::DerivesFrom(std::string_view name) const {
  return std::any_of(mro_.begin(), mro_.end(), [&](const PaletteClass* c) { return c->name_ == name; });
}

namespace {
// Goes up whenever a class gains or replaces an attribute: the names and
// defaults of every class deriving from it may change.
std::atomic<std::uint64_t> attributesRevision{1};
}  // namespace

// Callers can compare two readings to learn whether tables they derived from class attributes are
// out of date.
std::uint64_t PaletteClass::AttributesRevision() { return attributesRevision.load(); }

// The first class in the order that has the name wins, so a class's own attribute hides that of
// its bases. The pointer leads into that class's map and is not a copy.
const Json* PaletteClass::FindAttribute(std::string_view name) const {
  for (const PaletteClass* c : mro_) {
    auto it = c->own_.find(name);
    if (it != c->own_.end()) return &*it;
  }
  return nullptr;
}

// The value found may belong to a base, and a write through it then shows in all classes that
// inherit it. The revision rises at this call, even when the name is not found, and not at the
// write, so the pointer should be used at once and not kept.
Json* PaletteClass::FindAttributeMutable(std::string_view name) {
  attributesRevision.fetch_add(1);  // the caller may change what the tables were made of
  for (PaletteClass* c : mro_) {
    auto it = c->own_.find(name);
    if (it != c->own_.end()) return &*it;
  }
  return nullptr;
}

Json PaletteClass::GetAttribute(std::string_view name, const Json& fallback) const {
  const Json* v = FindAttribute(name);
  return v ? *v : fallback;
}

std::string PaletteClass::GetText(std::string_view name, const std::string& fallback) const {
  const Json* v = FindAttribute(name);
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

// Stores in this class only, hiding a base's value without changing it. The revision rises after
// the value is in place, so tables built for the new number contain it.
void PaletteClass::SetAttribute(const std::string& name, Json value) {
  own_[name] = std::move(value);
  attributesRevision.fetch_add(1);
}

// The caller must hold tablesMutex_, as this replaces the cached tables.
const PaletteClass::Tables& PaletteClass::CurrentTables() const {
  // Read before the attributes are gathered: a change during the build leaves the tables stamped
  // with the older number, and the next call builds them again.
  const std::uint64_t now = attributesRevision.load();
  if (tables_.defaults && tablesRevision_ == now) return tables_;
  auto list = std::make_shared<std::vector<PropertyDefault>>();
  std::vector<std::string> external;
  auto events = std::make_shared<std::vector<EventName>>();
  // Names arrive sorted, so the property list is in order without a sort of its own, which the
  // binary search further down relies on.
  for (auto& name : AttributeNames()) {
    if (name.empty()) continue;
    const Json* v = FindAttribute(name);
    if (name[0] != '_') {
      list->push_back({std::move(name), v});
      continue;
    }
    if (!v || !v->is_object()) continue;
    if (v->contains("external")) external.push_back(name.substr(1));
    // An attribute "_onclick" with type "js" gives the event onclick; names with two leading
    // underscores are left out. Whether a property onclick exists is settled later, because "_"
    // sorts before lower-case letters and "_onclick" is met first.
    if (name.size() > 1 && name[1] != '_' && v->value("type", Json()) == "js")
      events->push_back({name.substr(1), false});
  }
  std::sort(external.begin(), external.end());
  std::sort(events->begin(), events->end(), [](const EventName& a, const EventName& b) { return a.name < b.name; });
  for (auto& e : *events) {
    auto at = std::lower_bound(list->begin(), list->end(), e.name,
                               [](const PropertyDefault& d, const std::string& n) { return d.name < n; });
    e.property = at != list->end() && at->name == e.name;
  }
  tables_ = {std::move(list), std::move(external), std::move(events)};
  tablesRevision_ = now;
  return tables_;
}

// A rebuild puts new lists into the cache and leaves the old ones alone, so a caller can go on
// walking the list it received after the lock is released.
std::shared_ptr<const std::vector<PaletteClass::PropertyDefault>> PaletteClass::PropertyDefaults() const {
  std::lock_guard lock(tablesMutex_);
  return CurrentTables().defaults;
}

std::shared_ptr<const std::vector<PaletteClass::EventName>> PaletteClass::EventNames() const {
  std::lock_guard lock(tablesMutex_);
  return CurrentTables().events;
}

bool PaletteClass::HasExternalShadow(std::string_view property) const {
  // The lock covers the search too, because this list is read in place and not through a shared
  // pointer.
  std::lock_guard lock(tablesMutex_);
  const auto& ext = CurrentTables().external;
  return std::binary_search(ext.begin(), ext.end(), property, std::less<>());
}

std::vector<std::string> PaletteClass::AttributeNames() const {
  std::set<std::string> names;  // byte order of UTF-8 is code-point order
  for (const PaletteClass* c : mro_)
    for (auto it = c->own_.begin(); it != c->own_.end(); ++it) names.insert(it.key());
  return {names.begin(), names.end()};
}

std::vector<std::string> PaletteClass::PropertyNames() const {
  std::vector<std::string> out;
  for (auto& n : AttributeNames())
    if (!n.empty() && n[0] != '_') out.push_back(n);
  return out;
}

// The shadow of width is the attribute "_width", inherited like any other. One that is not a map
// counts as absent.
const Json* PaletteClass::Shadow(std::string_view property) const {
  const Json* v = FindAttribute("_" + std::string(property));
  return v && v->is_object() ? v : nullptr;
}

// Level 0 also stands for a missing or non-integer "_palette".
int PaletteClass::Level() const {
  const Json* v = FindAttribute("_palette");
  return v && v->is_number_integer() ? v->get<int>() : 0;
}

std::string PaletteClass::Path() const { return GetText("_path"); }

// ---------------------------------------------------------------- Palette

Palette Palette::WithBuiltins() {
  auto object =
      PaletteClass::MakeBuiltin("TarnObject", BuiltinKind::Object, {}, BuiltinAttributes(BuiltinKind::Object));
  auto make = [&](BuiltinKind k) {
    return PaletteClass::MakeBuiltin(BuiltinName(k), k, {object}, BuiltinAttributes(k));
  };
  Palette p;
  p.Add(make(BuiltinKind::Widget));
  p.Add(make(BuiltinKind::Form));
  p.Add(make(BuiltinKind::Code));
  p.Add(make(BuiltinKind::Page));
  p.Add(make(BuiltinKind::Project));
  p.Add(object);
  return p;
}

PaletteClassPtr Palette::Find(std::string_view name) const {
  auto it = index_.find(std::string(name));
  return it == index_.end() ? nullptr : classes_[it->second];
}

void Palette::Add(PaletteClassPtr cls) {
  auto it = index_.find(cls->Name());
  if (it != index_.end()) {
    // A class of the same name takes over the old one's place, so list order and index stay valid.
    // Classes already derived from the old one keep it as their base.
    classes_[it->second] = std::move(cls);
    return;
  }
  // The size before the append is the new class's position, and the name must be read before the
  // pointer is moved away.
  index_.emplace(cls->Name(), classes_.size());
  classes_.push_back(std::move(cls));
}

std::vector<PaletteClassPtr> Palette::OfLevel(int level) const {
  std::vector<PaletteClassPtr> out;
  for (const auto& c : classes_)
    if (c->Level() == level) out.push_back(c);
  return out;
}

PaletteClassPtr Palette::FirstOfLevel(int level) const {
  for (const auto& c : classes_)
    if (c->Level() == level) return c;
  return nullptr;
}

// ---------------------------------------------------------------- built-ins

const char* BuiltinName(BuiltinKind kind) {
  switch (kind) {
    case BuiltinKind::Object:
      return "TarnObject";
    case BuiltinKind::Project:
      return "TarnProject";
    case BuiltinKind::Page:
      return "TarnPage";
    case BuiltinKind::Form:
      return "TarnForm";
    case BuiltinKind::Code:
      return "TarnCode";
    case BuiltinKind::Widget:
      return "TarnWidget";
  }
  return "TarnObject";
}

// Only the Object kind carries the full set; the others state what they add and get the rest by
// inheritance from TarnObject.
Json BuiltinAttributes(BuiltinKind kind) {
  Json a = Json::object();
  a["_type"] = BuiltinName(kind);
  if (kind == BuiltinKind::Object) {
    a["id"] = "!Undefined";
    a["children"] = Json::array();
    a["script"] = "";
    a["cached_js"] = "";
    a["cached_js_script_hash"] = NULL_MD5;
    a["expanded_pmp"] = true;
    a["_palette"] = 0;
    for (const char* t : {"_htmltemplate", "_csstemplate", "_headjstemplate", "_jstemplate", "_design_jstemplate"})
      a[t] = "";
    // Not members at run time: never offered by completion.
    a["_script"] = {{"desc", "Program code for this object"}, {"type", "js"}, {"acignore", true}};
    // Being of type "js", this shadow and the one for script also put cached_js and script on the
    // list that EventNames returns.
    a["_cached_js"] = {{"desc", "Cached interpreted JavaScript"}, {"type", "js"}, {"acignore", true}};
    a["_art"] = ART_MISSING_IMAGE;
    a["_art_selected"] = ART_MISSING_IMAGE;
    a["_shorthelp"] = "TarnObject";
    a["_tarndir"] = "";
  }
  if (kind == BuiltinKind::Form) a["_file_ext"] = ".frm";
  if (kind == BuiltinKind::Code) a["_file_ext"] = ".cod";
  if (kind == BuiltinKind::Page) a["_dbfiles"] = Json::array();
  return a;
}

}  // namespace kestrel

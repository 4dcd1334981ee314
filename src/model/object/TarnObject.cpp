/*
 * Holds the tree of project objects: each object stores its own values over the defaults of its
 * palette class. Create picks the C++ type from the class kind, InitValues lays out the defaults,
 * and Load writes the record over them and builds the children by calling back into loadobject.
 * Changes to values or children stamp the object and its ancestors with a new revision, which the
 * id search uses to know whether its remembered answers still hold. A separate counter follows the
 * changes that affect code. Pages differ from other objects in that their id is worked out from
 * the project's file name.
 */
#include "model/object/TarnObject.h"


#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/Digest.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "model/exception/Errors.h"
#include "model/object/Events.h"

namespace kestrel {

namespace {

const log::Logger& Log() { return log::GetLogger("TarnObject"); }

std::atomic<std::uint64_t> codeRevision{1};
// One counter serves all objects, so a later change has a higher number whichever object it
// happened on.
std::atomic<std::uint64_t> valueRevision{1};

// Equal and written alike: 1 and 1.0 compare equal but are saved apart.
bool SameJson(const Json& a, const Json& b) {
  // Must come before the type check: the library gives signed and unsigned integers different
  // types, so 5 and 5u would otherwise count as different.
  if (a.is_number_integer() && b.is_number_integer()) return a == b;  // signed or not, written alike
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameJson(a[i], b[i])) return false;
      return true;
    }
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      // Compared in step, so the order of the keys counts too: {"a", "b"} and {"b", "a"} are saved
      // differently.
      for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i.key() != j.key() || !SameJson(i.value(), j.value())) return false;
      return true;
    }
    case Json::value_t::number_float: {
      const double x = a.get<double>(), y = b.get<double>();
      // 0.0 equals -0.0 but is written without the sign, hence the sign test. NaN equals nothing,
      // so storing it again counts as a change.
      return x == y && std::signbit(x) == std::signbit(y);
    }
    default:
      return a == b;
  }
}

// Code points of a UTF-8 text, each with its bytes; a bad byte stands alone.
struct Char {
  char32_t cp;
  std::string_view bytes;
};
// The views point into `s`, so the text has to outlive the result.
std::vector<Char> Decode(std::string_view s) {
  std::vector<Char> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length; 0 marks a byte that cannot start a character, such as a
    // continuation byte.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = 0;
    bool ok = n > 0 && i + n <= s.size();
    if (ok) {
      // The mask keeps the payload bits of the lead byte. For C3 A9, n is 2 and the mask 1F, which
      // leaves 3; the next byte adds 29 hex, so (3 << 6) | 29 hex gives E9, the code point of é.
      cp = n == 1 ? c : (c & (0x7F >> n));
      for (std::size_t k = 1; k < n && ok; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        ok = (cc & 0xC0) == 0x80;
        cp = (cp << 6) | (cc & 0x3F);
      }
    }
    if (!ok) {
      // Only one byte is skipped, so decoding finds its way back at the next valid lead byte.
      out.push_back({0xFFFD, s.substr(i, 1)});
      ++i;
      continue;
    }
    out.push_back({cp, s.substr(i, n)});
    i += n;
  }
  return out;
}

// Tried once and kept until the process ends. Null means that the system has no such locale.
const std::locale* Utf8Locale() {
  static const std::locale* loc = []() -> const std::locale* {
    try {
      return new std::locale("C.UTF-8");
    } catch (const std::exception&) {
      return nullptr;
    }
  }();
  return loc;
}

// Letters and digits in the Unicode sense (ids may be written in any script).
bool IsLetter(char32_t cp) {
  // ASCII is decided without the locale, so plain ids come out the same on every system. U+FFFD,
  // the mark of a bad byte, is no letter; without a locale any other character above ASCII is
  // taken as one.
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  if (cp == 0xFFFD) return false;
  const std::locale* loc = Utf8Locale();
  return loc ? std::isalpha(static_cast<wchar_t>(cp), *loc) : true;
}
bool IsDigit(char32_t cp) { return cp >= '0' && cp <= '9'; }
bool IsAlnum(char32_t cp) {
  if (cp < 0x80) return IsLetter(cp) || IsDigit(cp);
  if (cp == 0xFFFD) return false;
  const std::locale* loc = Utf8Locale();
  return loc ? std::isalnum(static_cast<wchar_t>(cp), *loc) : true;
}

// Removes every occurrence and searches again from the start, so text that closes up into a new
// match goes too: taking "ab" out of "aabb" leaves nothing. `what` must not be empty, or the loop
// would not end.
std::string ReplaceAll(std::string s, std::string_view what) {
  for (std::size_t p; (p = s.find(what)) != std::string::npos;) s.erase(p, what.size());
  return s;
}

// The id an object shows for LastId/UniqueId, when it has a stored id; a
// text id is read where it is stored, without a copy, but a page shows an id
// of its own.
std::optional<std::string_view> IdForMatching(const TarnObject& o, std::string& scratch) {
  // The answer views either the stored id or `scratch`, so it holds only until one of them
  // changes.
  const Json* id = o.StoredId();
  if (!id) return std::nullopt;
  if (id->is_string() && o.Kind() != BuiltinKind::Page) return std::string_view(id->get_ref<const std::string&>());
  scratch = o.Id();
  return std::string_view(scratch);
}

template <class F>
void Subtree(const TarnObject& o, F&& fn) {
  fn(o);
  for (const auto& c : o.Children()) Subtree(*c, fn);
}

// Compares addresses, not values: two objects with equal values are still different children.
std::ptrdiff_t IndexOf(const std::vector<TarnObjectPtr>& list, const TarnObject& child) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &child) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- construction

TarnObject::TarnObject(PaletteClassPtr cls) : class_(std::move(cls)) {
  if (!class_) throw std::invalid_argument("TarnObject needs a class");
}

TarnObjectPtr TarnObject::Create(PaletteClassPtr cls) { return Create(std::move(cls), nullptr); }

// The record only tells which defaults need not be copied; those places hold null afterwards. A
// call with a record therefore has to be followed by Load with the same record, as the two
// overloads below do.
TarnObjectPtr TarnObject::Create(PaletteClassPtr cls, const Json* record) {
  if (!cls) throw std::invalid_argument("TarnObject needs a class");
  TarnObjectPtr o;
  switch (cls->Kind()) {
    case BuiltinKind::Project: o = std::make_shared<TarnProject>(cls); break;
    case BuiltinKind::Page: o = std::make_shared<TarnPage>(cls); break;
    case BuiltinKind::Form: o = std::make_shared<TarnForm>(cls); break;
    case BuiltinKind::Code: o = std::make_shared<TarnCode>(cls); break;
    case BuiltinKind::Widget: o = std::make_shared<TarnWidget>(cls); break;
    case BuiltinKind::Object: o = std::shared_ptr<TarnObject>(new TarnObject(cls)); break;
  }
  o->InitValues(record);
  return o;
}

TarnObjectPtr TarnObject::Create(PaletteClassPtr cls, const Json& record, const Palette& palette,
                                 IHost* host) {
  // A record that is not a map is passed as null here, and Load then refuses it with a
  // ProjectFormatError.
  TarnObjectPtr o = Create(std::move(cls), record.is_object() ? &record : nullptr);
  o->Load(record, palette, host);
  return o;
}

TarnObjectPtr TarnObject::Create(PaletteClassPtr cls, Json&& record, const Palette& palette, IHost* host) {
  // The record's names are read here, before Load moves its values out.
  TarnObjectPtr o = Create(std::move(cls), record.is_object() ? &record : nullptr);
  o->Load(std::move(record), palette, host);
  return o;
}

void TarnObject::InitValues(const Json* record) {
  // A record's own _uuid replaces the new one as it loads: none is made for it.
  std::string uuid;
  if (!record || !record->contains("_uuid")) {
    uuid = NewUuid4();
    std::erase(uuid, '-');
  }
  // A page gets no default "id", because its id is computed on reading.
  FillValues(values_, *class_, std::move(uuid), Kind() == BuiltinKind::Page, record);
  NoteValueChange();
}

void TarnObject::FillValues(Json& values, const PaletteClass& cls, std::string uuid, bool skipId,
                            const Json* record) {
  // The names are distinct and come sorted, so they are appended without a
  // lookup each. A default the record will replace is not copied: its place
  // is kept with null. The record's names are searched from the last one
  // found (they come sorted too).
  const Json::object_t::Container* given = record ? &record->get_ref<const Json::object_t&>() : nullptr;
  std::size_t cursor = 0;
  auto inRecord = [&](const std::string& name) {
    // Load does not write the record's "children" into the value map, so a null kept for it would
    // stay; its default is copied instead.
    if (!given || name == "children") return false;
    for (std::size_t n = 0, size = given->size(); n < size; ++n) {
      // The search wraps round. With record names a, c, d and defaults a, b, c: a is found at 0, b
      // misses and leaves the cursor at 1, and c is found there at the first try.
      std::size_t i = (cursor + n) % size;
      if ((*given)[i].first == name) return cursor = i + 1, true;
    }
    return false;
  };
  const auto defaults = cls.PropertyDefaults();
  // Which defaults the record gives, found first, so that the map is made
  // at the size the record's own names will bring it to.
  thread_local std::vector<char> given_default;
  // The buffer is reused by later calls on the same thread, so it has to be reset in full each
  // time.
  given_default.assign(defaults->size(), 0);
  std::size_t found = 0;
  for (std::size_t i = 0; i < defaults->size(); ++i)
    if (!(skipId && (*defaults)[i].name == "id") && inRecord((*defaults)[i].name)) given_default[i] = 1, ++found;
  std::size_t extra = 0;
  if (given) {
    // With 10 defaults and a record of 8 names, of which 5 are defaults, one is "!type" and one
    // "_uuid", `kept` is 7 and `extra` 1. The map is then reserved for 10 + 1 + 1 = 12 places and
    // need not grow while loading.
    std::size_t kept = found;  // names that take no new place
    for (const auto& [name, value] : *given)
      if (name == "!type" || name == "_uuid") ++kept;
    extra = given->size() > kept ? given->size() - kept : 0;
  }
  values = Json::object();
  auto& map = values.get_ref<Json::object_t&>();
  map.reserve(defaults->size() + 1 + extra);
  // Appending skips the check for duplicates. That holds here because property names have no
  // leading underscore, so none of them is "_uuid".
  map.emplace_back("_uuid", std::move(uuid));
  for (std::size_t i = 0; i < defaults->size(); ++i) {
    const auto& d = (*defaults)[i];
    if (skipId && d.name == "id") continue;
    if (given_default[i]) map.emplace_back(d.name, nullptr);
    else map.emplace_back(d.name, *d.value);  // a deep copy
  }
}

std::uint64_t TarnObject::CodeRevision() { return codeRevision.load(); }
void TarnObject::NoteCodeChange() { codeRevision.fetch_add(1); }
std::uint64_t TarnObject::ValueRevision() { return valueRevision.load(); }
void TarnObject::NoteValueChange() {
  // fetch_add answers the old number; adding 1 gives the number of this change, which no other
  // change shares.
  revision_ = valueRevision.fetch_add(1) + 1;
  // Each ancestor's subtree changed with it: the newest revision of all.
  std::shared_ptr<TarnObject> keep;
  // `keep` owns the ancestor being visited, so it cannot vanish during its turn. The walk ends at
  // the object without a parent.
  for (TarnObject* o = this; o; o = keep.get()) {
    o->subtree_ = revision_;
    keep = o->parent_.lock();
  }
}

// ---------------------------------------------------------------- identity

std::string TarnObject::Type() const {
  std::string t = class_->GetText("_type");
  return t.empty() ? class_->Name() : t;
}

std::string TarnObject::Uuid() const {
  const Json* u = StoredValue("_uuid");
  return u && u->is_string() ? u->get<std::string>() : std::string();
}

std::string TarnObject::DebugText() const {
  // The uuid tells objects apart; a memory address would only leak into texts users see.
  return Fmt("<{} {} {}>", Type(), Id(), Uuid());
}

// ---------------------------------------------------------------- values

const Json* TarnObject::StoredValue(std::string_view name) const {
  // The pointer leads into the value map and is good only until that map changes.
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &*it;
}

const Json* TarnObject::StoredId() const {
  const auto& map = values_.get_ref<const Json::object_t&>();
  // The remembered position is only a hint. Adding or removing values can shift "id", so the name
  // is checked first, and a stale position costs one search that sets it anew.
  if (idSlot_ < map.size()) {
    auto slot = map.begin() + static_cast<std::ptrdiff_t>(idSlot_);
    if (slot->first == "id") return &slot->second;
  }
  auto it = map.find("id");
  if (it == map.end()) return nullptr;
  idSlot_ = static_cast<std::size_t>(it - map.begin());
  return &it->second;
}

void TarnObject::StoreValue(const std::string& name, Json value) {
  const bool code = AffectsCode(name);
  auto it = values_.find(name);
  // An equal value raises no value revision, so remembered ids stay in use, yet it still counts as
  // a code change for names that affect code. Storing 1.0 over 1 is not equal here.
  if (it != values_.end() && SameJson(it.value(), value)) {
    if (code) NoteCodeChange();
    return;
  }
  if (it != values_.end()) it.value() = std::move(value);
  else values_[name] = std::move(value);
  NoteValueChange();
  if (code) NoteCodeChange();
}

void TarnObject::RemoveValue(std::string_view name) {
  auto it = values_.find(name);
  if (it == values_.end()) return;
  // From here on, reads show the class's attribute again, if it has one.
  values_.erase(it);
  NoteValueChange();
  if (AffectsCode(name)) NoteCodeChange();
}

Json TarnObject::GetProperty(std::string_view name) const {
  // A stored null wins as well and hides the class's attribute. A name known to neither gives
  // null.
  if (const Json* v = StoredValue(name)) return *v;
  return class_->GetAttribute(name);
}

void TarnObject::SetProperty(const std::string& name, Json value) { StoreValue(name, std::move(value)); }

bool TarnObject::HasProperty(std::string_view name) const {
  return HasStoredValue(name) || class_->HasAttribute(name);
}

std::string TarnObject::GetText(std::string_view name) const {
  Json v = GetProperty(name);
  // A text is given without quotes and null as an empty text; anything else is written as JSON, so
  // 5 becomes "5".
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

// ---------------------------------------------------------------- tree

bool TarnObject::is_child(const TarnObject& object) const {
  for (const auto& c : children_)
    if (c.get() == &object || c->is_child(object)) return true;
  return false;
}

void TarnObject::set_form(const TarnObjectPtr& form) {
  form_ = form;
  for (const auto& c : children_) c->set_form(form);
}

// Only the child's own link is changed here. A child that comes from another parent has to be
// taken off that parent's list first, or it would stand in both.
void TarnObject::append_child(const TarnObjectPtr& child) {
  if (!child) throw std::invalid_argument("append_child: no child");
  child->parent_ = weak_from_this();
  // The nearest form counts, starting with this object. While loading, a widget gets its own
  // children before it is attached to anything, so those find no form yet; set_form hands it down
  // the whole subtree once the widget joins the form.
  for (TarnObjectPtr o = shared_from_this(); o; o = o->Parent()) {
    if (o->Kind() == BuiltinKind::Form) {
      child->set_form(o);
      break;
    }
  }
  children_.push_back(child);
  NoteValueChange();
  // Comes after parent_ is set, so the stamp climbs from the child through this object to the
  // root.
  child->NoteValueChange();
  NoteCodeChange();
}

void TarnObject::delete_child(const TarnObject& child) {
  auto i = IndexOf(children_, child);
  if (i < 0) throw std::invalid_argument(Fmt("delete_child: {} is not a child of {}", child.DebugText(), DebugText()));
  // This may release the last owner of `child`, so the reference must not be used after it.
  children_.erase(children_.begin() + i);
  NoteValueChange();
  NoteCodeChange();
}

void TarnObject::reorder_child(const TarnObject& child, long offset, bool to_limit) {
  auto i = IndexOf(children_, child);
  if (i < 0) throw std::invalid_argument(Fmt("reorder_child: {} is not a child of {}", child.DebugText(), DebugText()));
  // Keeps the child alive between its removal and its return to the list.
  TarnObjectPtr keep = children_[i];
  children_.erase(children_.begin() + i);
  // Counted without the child, so `size` is also the position behind the last one.
  const auto size = static_cast<long>(children_.size());
  long pos;
  if (to_limit && offset != 0) {
    pos = offset < 0 ? 0 : size;
  } else {
    // A position below zero counts from the end. In a, b, c, d, moving c by -1 gives position 1
    // and a, c, b, d; moving a by -1 gives -1 + 3 = 2 and b, c, a, d. Beyond the end it is cut to
    // the end.
    pos = static_cast<long>(i) + offset;
    if (pos < 0) pos = std::max(0L, pos + size);
    if (pos > size) pos = size;
  }
  children_.insert(children_.begin() + pos, keep);
  NoteValueChange();
  NoteCodeChange();
}

// ---------------------------------------------------------------- ids

long long TarnObject::LastId(std::string_view prefix) const {
  long long best = 0;
  std::string scratch;
  if (auto id = IdForMatching(*this, scratch); id && id->size() > prefix.size() && id->compare(0, prefix.size(), prefix) == 0) {
    std::string_view rest = id->substr(prefix.size());
    long long n = 0;
    bool number = std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    for (char c : rest) {
      if (!number) break;
      // Tested before multiplying, since overflow of a signed number is undefined. An id whose
      // number is too long is ignored.
      if (n > (std::numeric_limits<long long>::max() - (c - '0')) / 10) number = false;  // too long
      else n = n * 10 + (c - '0');
    }
    if (number) best = n;
  }
  if (children_.empty()) return best;
  // The children's answer holds while nothing below changed. (A page's own
  // id comes from its project's file name, so only the children's is kept.)
  if (!idMemo_ || idMemo_->revision != subtree_) idMemo_ = std::make_unique<IdMemo>(IdMemo{subtree_, {}});
  auto [kept, added] = idMemo_->best.try_emplace(std::string(prefix), 0);
  if (added)
    for (const auto& c : children_) kept->second = std::max(kept->second, c->LastId(prefix));
  return std::max(best, kept->second);
}

// A first character that is neither a letter nor "_" gets "_" in front; later ones that do not fit
// become "_" each, whatever their length in bytes. "2nd box" becomes "_2nd_box".
std::string TarnObject::CleanId(std::string_view wanted) {
  if (wanted.empty()) throw std::invalid_argument("UniqueId: the wanted id is empty");
  auto chars = Decode(wanted);
  std::string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const Char& c = chars[i];
    if (i == 0) {
      if (!(IsLetter(c.cp) || c.cp == '_')) out += '_';
      out += c.bytes;
    } else {
      out += (IsAlnum(c.cp) || c.cp == '_') ? std::string(c.bytes) : std::string("_");
    }
  }
  return out;
}

// With `increment` the number is one above the highest in use, not the first gap: "button" beside
// "button12" gives "button13", and "button1" when none is numbered. Otherwise the answer is the
// cleaned id, or an empty text when it is taken. Only this subtree is searched, so ids unique in a
// project need a call on its root.
std::string TarnObject::UniqueId(std::string_view wanted, bool increment) const {
  std::string clean = CleanId(wanted);
  if (increment) return clean + std::to_string(LastId(clean) + 1);
  bool taken = false;
  std::string scratch;
  Subtree(*this, [&](const TarnObject& o) {
    auto id = IdForMatching(o, scratch);
    if (id && *id == clean) taken = true;
  });
  return taken ? std::string() : clean;
}

// ---------------------------------------------------------------- loading

void TarnObject::Load(const Json& record, const Palette& palette, IHost* host) {
  LoadRecord(const_cast<Json&>(record), false, palette, host);  // not written unless taken
}

void TarnObject::Load(Json&& record, const Palette& palette, IHost* host) { LoadRecord(record, true, palette, host); }

// Writes the record's values over the defaults, then builds the children. With `take` the values
// are moved out and the record is left emptied; without it the record must not be written, since
// Load may have cast away its const.
void TarnObject::LoadRecord(Json& record, bool take, const Palette& palette, IHost* host) {
  if (!record.is_object()) throw ProjectFormatError(Fmt("The record of {} is not a map", DebugText()));
  Json* children = nullptr;
  // The search for each name starts after the last one found: a record's
  // names come in the value map's order (both sorted), so loading stays
  // linear where the map's own lookup would search it from the start.
  Json::object_t::Container& map = values_.get_ref<Json::object_t&>();
  std::size_t cursor = 0;
  auto find = [&](std::string_view name) -> std::size_t {
    for (std::size_t n = 0, size = map.size(); n < size; ++n) {
      std::size_t i = (cursor + n) % size;
      if (map[i].first == name) return cursor = i + 1, i;
    }
    return map.size();
  };
  // A known name is overwritten where it stands, which also fills the nulls left by FillValues; an
  // unknown one goes to the end.
  auto store = [&](const std::string& name, Json& value) {
    std::size_t i = find(name);
    if (i < map.size()) map[i].second = take ? std::move(value) : value;
    else if (take) map.emplace_back(name, std::move(value));
    else map.emplace_back(name, std::as_const(value));
  };
  for (auto it = record.begin(); it != record.end(); ++it) {
    if (it.key() == "!type") continue;
    if (it.key() == "children") {
      // Kept for later, so the object's own values are complete before any child is appended,
      // wherever "children" stands in the record.
      children = &it.value();
      if (find("children") == map.size()) map.emplace_back("children", Json::array());
      continue;
    }
    store(it.key(), it.value());
  }
  // The values were written past StoreValue, so the change is noted once for all of them.
  NoteValueChange();
  NoteCodeChange();
  if (!children || children->is_null()) return;
  if (!children->is_array())
    throw ProjectFormatError(Fmt("The children of {} are not a list", DebugText()));
  for (Json& rec : *children) {
    // A child of unknown type gives null and only that child is dropped. A malformed record
    // further down throws instead, which ends the whole load.
    TarnObjectPtr child = take ? TarnLoader::loadobject(std::move(rec), palette, host)
                               : TarnLoader::loadobject(std::as_const(rec), palette, host);
    if (child) {
      append_child(child);
    } else {
      std::string type;
      // The type can still be read after the move: loadobject takes the record's contents only
      // once it has found a class.
      if (rec.is_object() && rec.contains("!type"))
        type = rec["!type"].is_string() ? rec["!type"].get<std::string>() : rec["!type"].dump();
      Log().Warning(Fmt("Removing \"{}\" object from project - no definition.", type));
    }
    // What a taken record still holds, its names and emptied values, goes
    // now rather than with the whole file's.
    if (take) rec = nullptr;
  }
}

// ---------------------------------------------------------------- templates

TemplateVars TarnObject::all_vars() const {
  // Needs an object owned by a shared pointer, as those from Create are.
  TemplateVars vars;
  vars.AddObject(shared_from_this());
  return vars;
}

// No value means that the name is unknown, whereas a missing parent or form is known and gives an
// empty value. The children come from the tree before stored values are asked, so a stored
// "children" cannot hide them.
std::optional<TemplateValue> TarnObject::TemplateMember(std::string_view name) const {
  if (name == "children") {
    TemplateValue::List list;
    for (const auto& c : children_) list.emplace_back(TemplateObjectPtr(c));
    return TemplateValue(std::move(list));
  }
  if (name == "_parent" || name == "_form") {
    TarnObjectPtr link = name == "_parent" ? Parent() : Form();
    return link ? TemplateValue(TemplateObjectPtr(link)) : TemplateValue();
  }
  if (const Json* v = StoredValue(name)) return TemplateValue(*v);
  // Names with two leading underscores are found only when stored on the object, never on its
  // class.
  if (name.substr(0, 2) == "__") return std::nullopt;
  if (const Json* v = class_->FindAttribute(name)) return TemplateValue(*v);
  return std::nullopt;
}

// Lists the names in the order in which TemplateMember looks for them, with the same rule for "__"
// names of the class.
std::vector<std::string> TarnObject::AllVarNames() const {
  std::vector<std::string> names;
  for (auto it = values_.begin(); it != values_.end(); ++it) names.push_back(it.key());
  if (!values_.contains("children")) names.push_back("children");
  names.push_back("_parent");
  names.push_back("_form");
  for (const auto& n : class_->AttributeNames())
    if (!values_.contains(n) && n.rfind("__", 0) != 0 && n != "children") names.push_back(n);
  return names;
}

const JFormatter& TarnObject::jf() const {
  static const JFormatter shared;
  return shared;
}

// All pages share this formatter, apart from the one that the other objects use.
const JFormatter& TarnPage::jf() const {
  static const JFormatter own;
  return own;
}

void TarnObject::InvalidateCache() {
  // An object whose hash is already cleared keeps its value revision, as StoreValue finds the same
  // value.
  StoreValue("cached_js_script_hash", NULL_MD5);
  for (const auto& c : children_) c->InvalidateCache();
}

// ---------------------------------------------------------------- subclasses

TarnObjectPtr TarnProject::AddPage(const TarnObjectPtr& page) {
  append_child(page);
  return page;
}

Json TarnPage::GetProperty(std::string_view name) const {
  // Computed at every read, so renaming the project shows at once; an "id" loaded from a record is
  // not used here.
  if (name == "id") return ComputedId();
  return TarnObject::GetProperty(name);
}

void TarnPage::SetProperty(const std::string& name, Json value) {
  if (name == "id") return;  // the page's id follows the project file's name
  TarnObject::SetProperty(name, std::move(value));
}

std::string TarnPage::ComputedId() const {
  TarnObjectPtr parent = Parent();
  if (!parent) return {};
  return ComputeId(parent->GetText("filename"));
}

// "dir/my-app.project" becomes "my_app". Unlike in CleanId, a first character that is no letter is
// replaced rather than kept behind "_": "2x.tlx" becomes "_x".
std::string TarnPage::ComputeId(std::string_view filename) {
  if (filename.empty()) return {};
  std::string base = std::filesystem::path(std::string(filename)).filename().string();
  // Both endings are removed wherever they stand in the name, so "a.project.tlx" gives "a".
  base = ReplaceAll(ReplaceAll(base, ".project"), ".tlx");
  auto chars = Decode(base);
  std::string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    bool keep = i == 0 ? IsLetter(chars[i].cp) : IsAlnum(chars[i].cp);
    out += keep ? std::string(chars[i].bytes) : std::string("_");
  }
  return out;
}

TarnObjectPtr TarnPage::AddForm(const TarnObjectPtr& formOrCode) {
  append_child(formOrCode);
  return formOrCode;
}

TarnObjectPtr TarnForm::AddWidget(const TarnObjectPtr& widget) {
  append_child(widget);
  return widget;
}

// ---------------------------------------------------------------- free operations

namespace TarnLoader {

namespace {
// The class of a record, or null after a message box.
PaletteClassPtr RecordClass(const Json& record, const Palette& palette, IHost* host) {
  const auto& logger = log::GetLogger("TarnLoader");
  auto box = [&](const std::string& text, int style) {
    if (host) host->MessageBox(text, Translate("Kestrel"), style);
    else logger.Warning(text);
  };
  if (!record.is_object() || !record.contains("!type")) {
    box(Translate("Invalid persist dictionary: no !type member"), MB_OK | MB_ICON_ERROR);
    return nullptr;
  }
  const Json& t = record["!type"];
  std::string type = t.is_string() ? t.get<std::string>() : t.dump();
  // A type that is not a text cannot name a class; its JSON form serves the message only.
  PaletteClassPtr cls = t.is_string() ? palette.Find(type) : nullptr;
  if (!cls) {
    std::string text = Translate(
        "This project uses a deprecated control ({control}). Please replace it in the previous "
        "version of Kestrel, then try again.");
    auto p = text.find("{control}");
    // A translation may lack the placeholder, and replacing at npos would throw. 9 is the length
    // of "{control}".
    if (p != std::string::npos) text.replace(p, 9, type);
    box(text, MB_OK | MB_ICON_WARNING);
    logger.Warning(Fmt("Object type \"{}\" not included in palette", type));
    return nullptr;
  }
  return cls;
}
}  // namespace

TarnObjectPtr loadobject(const Json& record, const Palette& palette, IHost* host) {
  PaletteClassPtr cls = RecordClass(record, palette, host);
  return cls ? TarnObject::Create(cls, record, palette, host) : nullptr;
}

TarnObjectPtr loadobject(Json&& record, const Palette& palette, IHost* host) {
  PaletteClassPtr cls = RecordClass(record, palette, host);
  // The record is moved from only when a class was found; LoadRecord relies on this to name the
  // type it drops.
  return cls ? TarnObject::Create(cls, std::move(record), palette, host) : nullptr;
}

// Each object comes before its children. The list shares ownership, so its objects live on even if
// the tree is changed while a caller goes through it.
std::vector<TarnObjectPtr> walk_project(const TarnObjectPtr& object) {
  std::vector<TarnObjectPtr> out;
  if (!object) return out;
  std::function<void(const TarnObjectPtr&)> go = [&](const TarnObjectPtr& o) {
    out.push_back(o);
    for (const auto& c : o->Children()) go(c);
  };
  go(object);
  return out;
}

// Stops at the first match, parents before children. The pointer owns nothing and is good only
// while the tree keeps the object.
const TarnObject* find_in_walk(const TarnObject& object, const std::function<bool(const TarnObject&)>& pred) {
  if (pred(object)) return &object;
  for (const auto& c : object.Children())
    if (const TarnObject* found = find_in_walk(*c, pred)) return found;
  return nullptr;
}

// `test` runs once per class, on the first object met of it, and the answer serves all others of
// that class. It must therefore depend on the class alone and not on the object's values.
const TarnObject* find_class_in_walk(const TarnObject& object, const std::function<bool(const TarnObject&)>& test) {
  std::unordered_map<const PaletteClass*, bool> passed;
  return find_in_walk(object, [&](const TarnObject& o) {
    auto [it, added] = passed.try_emplace(o.Class().get(), false);
    if (added) it->second = test(o);
    return it->second;
  });
}

}  // namespace TarnLoader

bool TarnObject::IsEventProperty(std::string_view property) const {
  const Json* shadow = Shadow(property);
  // value() throws on anything but a map, hence the check before it. A shadow without a "type"
  // gives null, which is not "js".
  return shadow && shadow->is_object() && shadow->value("type", Json()) == "js";
}

bool IsEvent(const TarnObject& object, std::string_view property) {
  // Leaves out "script" as well, whereas EventProperties leaves out "cached_js" alone.
  return property != "script" && property != "cached_js" && object.IsEventProperty(property);
}

std::vector<std::string> TarnObject::EventProperties() const {
  // The class's event names that are its properties or values of this object.
  std::vector<std::string> out;
  // The ascending order of the class's names is kept. A name without a class default counts only
  // while this object stores a value for it.
  for (const auto& e : *class_->EventNames())
    if (e.name != "cached_js" && (e.property || StoredValue(e.name))) out.push_back(e.name);
  return out;
}

}  // namespace kestrel

/*
 * Turns JSON trees into text and text back into trees, with the UTF-8 and line-end helpers around
 * that. Writing goes through Writer, which walks the tree recursively and appends to one string,
 * with AppendJsonString and FloatText spelling the scalars. Reading tries FastReader first; when
 * that gives up, the same text is read from its start by the library's parser, which drives
 * OrderedBuilder. Both readers must therefore give the same tree for any text both accept.
 * DecodeUtf8 is the one judge of well-formed text for the writer, FastReader and IsUtf8.
 */
#include "model/project/ProjectJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/TarnBuild.h"

namespace kestrel {

namespace {

// Lower-case digits are part of the file layout; upper case would change the bytes of every file
// holding an escape.
constexpr char kHex[] = "0123456789abcdef";

void AppendU16(std::string& out, unsigned unit) {
  out += "\\u";
  out += kHex[(unit >> 12) & 0xF];
  out += kHex[(unit >> 8) & 0xF];
  out += kHex[(unit >> 4) & 0xF];
  out += kHex[unit & 0xF];
}

// Decodes one UTF-8 sequence at s[i]; answers its length, 0 when malformed.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  // The bytes are read as unsigned, since a plain char may be negative above 0x7F and would spoil
  // the masks and shifts. The caller guarantees i < s.size().
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  // The smallest code point that needs this length; a smaller result means an overlong form.
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot begin a sequence.
    return 0;
  }
  // Checked before the loop so that a sequence cut off by the end of the text is refused, not read
  // past.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past the Unicode range, and
  // surrogates, which have no place in UTF-8.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// The state of one dump. `lineEnd` is only a view, so its text must outlive the writer; `out`
// grows through the whole recursion and is taken by DumpJson at the end.
struct Writer {
  KeyOrder order;
  std::string_view lineEnd;
  std::string out;

  void Newline(int depth) {
    out += lineEnd;
    out.append(static_cast<size_t>(depth) * 2, ' ');
  }

  // `depth` is the level of the line the value starts on: members go one level deeper, the closing
  // bracket returns to `depth`. The caller has already written the indentation or key before the
  // value.
  void Write(const Json& v, int depth) {
    switch (v.type()) {
      case Json::value_t::null:
        out += "null";
        break;
      case Json::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        break;
      case Json::value_t::number_integer:
        out += std::to_string(v.get<std::int64_t>());
        break;
      case Json::value_t::number_unsigned:
        out += std::to_string(v.get<std::uint64_t>());
        break;
      case Json::value_t::number_float:
        out += FloatText(v.get<double>());
        break;
      case Json::value_t::string:
        AppendJsonString(out, v.get_ref<const std::string&>());
        break;
      case Json::value_t::array: {
        // An empty container stays on one line; the general path would put a line break between
        // its brackets.
        if (v.empty()) {
          out += "[]";
          break;
        }
        out += '[';
        bool first = true;
        for (const auto& item : v) {
          if (!first) out += ',';
          first = false;
          Newline(depth + 1);
          Write(item, depth + 1);
        }
        Newline(depth);
        out += ']';
        break;
      }
      case Json::value_t::object: {
        if (v.empty()) {
          out += "{}";
          break;
        }
        // Each key with its value: a lookup by key would search the map again.
        std::vector<std::pair<const std::string*, const Json*>> items;
        // The pointers refer into `v`, which does not change during the dump, so sorting moves
        // pointers and never copies keys or subtrees.
        items.reserve(v.size());
        for (auto it = v.begin(); it != v.end(); ++it) items.emplace_back(&it.key(), &it.value());
        // UTF-8 byte order is code-point order.
        // Records mostly come in order already (the value map is sorted).
        auto byKey = [](const auto& a, const auto& b) { return *a.first < *b.first; };
        // std::string compares bytes as unsigned, which is what makes the byte order hold for
        // non-ASCII keys. The check spares the sort when the keys already stand in order.
        if (order == KeyOrder::Sorted && !std::is_sorted(items.begin(), items.end(), byKey))
          std::sort(items.begin(), items.end(), byKey);
        out += '{';
        bool first = true;
        for (const auto& [k, item] : items) {
          if (!first) out += ',';
          first = false;
          Newline(depth + 1);
          AppendJsonString(out, *k);
          out += ": ";
          Write(*item, depth + 1);
        }
        Newline(depth);
        out += '}';
        break;
      }
      case Json::value_t::binary:
      case Json::value_t::discarded:
        // JSON text has no form for these two kinds. The throw ends the whole dump, and the
        // partial text is lost with the Writer.
        throw std::invalid_argument("Value cannot be written as JSON");
    }
  }
};

}  // namespace

// When it throws, `out` keeps the opening quote and whatever was appended before the bad byte, so
// the caller must discard it.
void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size();) {
    // A run of printable ASCII that needs no escape goes in at once.
    size_t run = i;
    while (run < s.size() && s[run] >= 0x20 && s[run] <= 0x7E && s[run] != '"' && s[run] != '\\') ++run;
    if (run > i) {
      out.append(s, i, run - i);
      i = run;
      continue;
    }
    char32_t cp;
    // The run above stopped here, so this byte is a quote, a backslash, a control character, DEL
    // or the start of a non-ASCII sequence.
    size_t n = DecodeUtf8(s, i, cp);
    if (n == 0) throw std::invalid_argument("Text is not valid UTF-8");
    i += n;
    switch (cp) {
      case '"':
        out += "\\\"";
        // Goes on with the outer loop, past the general escaping below the switch.
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      default:
        break;
    }
    // Printable ASCII stays; everything else (controls, DEL, non-ASCII) is escaped.
    if (cp >= 0x20 && cp <= 0x7E) {
      out += static_cast<char>(cp);
    } else if (cp > 0xFFFF) {
      char32_t v = cp - 0x10000;
      AppendU16(out, 0xD800 + (v >> 10));
      AppendU16(out, 0xDC00 + (v & 0x3FF));
    } else {
      AppendU16(out, cp);
    }
  }
  out += '"';
}

std::string_view PlatformLineEnd() { return TarnBuild::WIN ? "\r\n" : "\n"; }

// Lets to_chars find the shortest digits that read back to the same double, takes that text apart
// into sign, digits and exponent, and sets the point anew. 1234.5 arrives as 1.2345e+03, becomes
// the digits 12345 with decpt 4, and leaves as 1234.5.
std::string FloatText(double value) {
  // Non-finite numbers cannot come from a parsed file, and a token such as
  // "Infinity" would make the file unreadable here; store null instead.
  if (!std::isfinite(value)) return "null";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  std::string sign;
  if (!sci.empty() && sci[0] == '-') {
    sign = "-";
    sci.remove_prefix(1);
  }
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exp = 0;
  std::string_view es = sci.substr(e + 1);
  // from_chars takes a minus sign but not a plus, so a plus left in place would leave `exp` at 0.
  if (!es.empty() && es[0] == '+') es.remove_prefix(1);
  std::from_chars(es.data(), es.data() + es.size(), exp);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int decpt = exp + 1;  // value = 0.DIGITS x 10^decpt
  std::string out = sign;
  // The bounds on decpt match exponents -4 to 15: 0.0001 has decpt -3 and stays fixed, 0.00001 has
  // -4 and becomes 1e-05; 1e15 has 16 and stays fixed, 1e16 has 17 and becomes 1e+16.
  if (decpt > -4 && decpt <= 16) {
    int n = static_cast<int>(digits.size());
    if (decpt <= 0) {
      out += "0.";
      // Zeros between the point and the first digit: 0.001 has the digit 1 and decpt -2, so two
      // zeros go in.
      out.append(static_cast<size_t>(-decpt), '0');
      out += digits;
    } else if (decpt >= n) {
      out += digits;
      out.append(static_cast<size_t>(decpt - n), '0');
      // Without the fraction the number would be read back as an integer. 100.0 has the digit 1
      // and decpt 3: two zeros, then the point; zero itself comes out as 0.0.
      out += ".0";
    } else {
      out += digits.substr(0, static_cast<size_t>(decpt));
      out += '.';
      out += digits.substr(static_cast<size_t>(decpt));
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    // With one digit before the point the exponent is one less than decpt.
    int x = decpt - 1;
    out += x < 0 ? "e-" : "e+";
    std::string xs = std::to_string(x < 0 ? -x : x);
    // The exponent has at least two digits, 1e-05, and grows when needed, 1.5e+300.
    if (xs.size() < 2) xs.insert(0, "0");
    out += xs;
  }
  return out;
}

std::string DumpJson(const Json& value, KeyOrder order, std::string_view lineEnd, size_t expectedSize) {
  Writer w{order, lineEnd, {}};
  w.out.reserve(expectedSize);
  w.Write(value, 0);
  // A member is not moved on return by itself; without the move the whole text would be copied.
  return std::move(w.out);
}

namespace {

// Builds the ordered tree as the parser reads it. An object's members are
// gathered apart and moved into its map once it ends: the map's own insert
// searches it from the start (quadratic for a wide object), and its growth
// copies every key. A repeated key, which files written by us never hold,
// is settled as an insert would: the first place, the last value. Nesting
// past MAX_JSON_DEPTH is refused.
class OrderedBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // The handlers from here to end_array are called by the library's parser in text order.
  // Answering true lets it go on; refusals leave as exceptions instead.
  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(number_integer_t v) { return Put(v); }
  bool number_unsigned(number_unsigned_t v) { return Put(v); }
  bool number_float(number_float_t v, const string_t&) { return Put(v); }
  // The parser hands over its own buffer, which may be emptied, so long texts are moved rather
  // than copied.
  bool string(string_t& v) { return Put(std::move(v)); }
  bool binary(binary_t& v) { return Put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  // The key waits in the innermost frame until its value arrives, which may be a whole container;
  // Place then takes it.
  bool key(string_t& k) {
    Limit();
    open_.back().key = std::move(k);
    return true;
  }
  // Until now the object in the tree was empty and its members stood in the frame. emplace_back
  // skips the map's search for an equal key, which is why Settle must follow. The reserve matters
  // because the map's keys are const and growth would copy them.
  bool end_object() {
    Frame& f = open_.back();
    auto& map = f.target->get_ref<Json::object_t&>();
    map.reserve(f.members.size());
    for (auto& [k, v] : f.members) map.emplace_back(std::move(k), std::move(v));
    Settle(*f.target);
    open_.pop_back();
    return true;
  }
  // Nothing to move: Place put the elements straight into the array.
  bool end_array() {
    open_.pop_back();
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    // Thrown with its own type, so the caller of ParseJson gets the library's exact error, and the
    // parser's bool answer carries nothing more.
    throw e;
  }

  Json root;

 private:
  // One open container. `target` is its place in the tree; `members` and `key` are used only while
  // it is an object.
  struct Frame {
    Json* target;
    std::vector<std::pair<std::string, Json>> members;  // of an object
    std::string key;
  };

  void Limit() const {
    if (open_.size() > MAX_JSON_DEPTH) throw JsonDepthError("JSON nested too deeply");
  }
  // Puts a finished scalar or a new empty container where it belongs and answers its address. That
  // address holds only until the same parent receives another value, which cannot happen while the
  // child is open.
  Json* Place(Json&& v) {
    Limit();
    if (open_.empty()) {
      root = std::move(v);
      return &root;
    }
    Frame& f = open_.back();
    if (f.target->is_array()) {
      auto& list = f.target->get_ref<Json::array_t&>();
      list.push_back(std::move(v));
      return &list.back();
    }
    // Moving the key out is fine, as key() sets a new one before the next member.
    f.members.emplace_back(std::move(f.key), std::move(v));
    return &f.members.back().second;
  }
  bool Put(Json&& v) {
    Place(std::move(v));
    return true;
  }
  bool Open(Json&& v) {
    Json* target = Place(std::move(v));
    // Growth of `open_` moves the frames, but a moved member vector keeps its buffer, so targets
    // pointing into an outer frame's members stay valid.
    open_.push_back({target, {}, {}});
    return true;
  }
  // Sorts views of the keys to find a repeat and leaves the object alone when there is none. With
  // a:1, b:2, a:3 the rebuilt object is a:3, b:2.
  static void Settle(Json& object) {
    auto& map = object.get_ref<Json::object_t&>();
    if (map.size() < 2) return;
    std::vector<std::string_view> keys;
    keys.reserve(map.size());
    for (const auto& [k, v] : map) keys.emplace_back(k);
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) == keys.end()) return;
    Json settled = Json::object();
    for (auto& [k, v] : map) settled[k] = std::move(v);
    object = std::move(settled);
  }

  // The containers being read, innermost last. An open container is never
  // moved: only the innermost one grows.
  std::vector<Frame> open_;
};

}  // namespace

namespace {

// A reader for well-formed files, the common case: it gives up (nothing)
// at anything it does not take, and the full parser then reads the text
// again for its result or its exact error.
class FastReader {
 public:
  // Keeps pointers into the text, which must outlive the reader.
  explicit FastReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Takes the text only as one value with nothing but white space around it; anything left over
  // makes it give up.
  std::optional<Json> Read() {
    Json v;
    if (!Value(v, 0)) return std::nullopt;
    Space();
    if (p_ != end_) return std::nullopt;
    return v;
  }

 private:
  void Space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  // Does not look at what follows the word: in truex the word is taken and the x then fails the
  // caller's check for a comma, a bracket or the end.
  bool Word(std::string_view w) {
    if (static_cast<size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }
  // `depth` counts the containers around this value. On false, `out` and the position may be half
  // changed, so every caller gives up at once.
  bool Value(Json& out, int depth) {
    Space();
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return Object(out, depth + 1);
      case '[':
        return Array(out, depth + 1);
      case '"': {
        std::string s;
        if (!String(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        return Word("true") && (out = true, true);
      case 'f':
        return Word("false") && (out = false, true);
      case 'n':
        return Word("null") && (out = nullptr, true);
      default:
        return Number(out);
    }
  }
  bool Object(Json& out, int depth) {
    // Bounds the recursion, so deep nesting ends here and not in a stack overflow.
    if (depth > MAX_JSON_DEPTH) return false;
    ++p_;
    std::vector<std::pair<std::string, Json>> members;
    Space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      out = Json::object();
      return true;
    }
    for (;;) {
      Space();
      std::string key;
      // After a comma a key must follow, so a trailing comma as in {"a":1,} is refused here.
      if (p_ == end_ || *p_ != '"' || !String(key)) return false;
      Space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      Json v;
      if (!Value(v, depth)) return false;
      members.emplace_back(std::move(key), std::move(v));
      Space();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != '}') return false;
      ++p_;
      break;
    }
    // Repeated keys are left to the full parser's rule.
    std::vector<std::string_view> keys;
    // The views are taken only now that `members` is complete: growth could move the short strings
    // they point into. They are last used before the keys are moved into the map.
    keys.reserve(members.size());
    for (const auto& m : members) keys.emplace_back(m.first);
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return false;
    out = Json::object();
    auto& map = out.get_ref<Json::object_t&>();
    map.reserve(members.size());
    for (auto& [k, v] : members) map.emplace_back(std::move(k), std::move(v));
    return true;
  }
  bool Array(Json& out, int depth) {
    if (depth > MAX_JSON_DEPTH) return false;
    ++p_;
    out = Json::array();
    auto& list = out.get_ref<Json::array_t&>();
    Space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      Json v;
      // A trailing comma fails here, since the closing bracket is no value.
      if (!Value(v, depth)) return false;
      list.push_back(std::move(v));
      Space();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != ']') return false;
      ++p_;
      return true;
    }
  }
  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // Reads four hex digits in either case and moves on only when all four are good: 20ac builds up
  // to 0x20AC.
  bool Unit(unsigned& unit) {
    if (end_ - p_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      int h = Hex(p_[i]);
      if (h < 0) return false;
      unit = unit * 16 + static_cast<unsigned>(h);
    }
    p_ += 4;
    return true;
  }
  // The inverse of DecodeUtf8: 0x20AC becomes E2 82 AC. It checks nothing; String passes only code
  // points up to 0x10FFFF that are not surrogates.
  static void Append(std::string& s, char32_t cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Alternates between copying a plain run and decoding one escape, until the closing quote. It
  // appends to `s`, which the callers pass empty.
  bool String(std::string& s) {
    ++p_;  // the opening quote
    for (;;) {
      const char* run = p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) ++p_;
      // A run cannot split a good sequence: all bytes of a multi-byte character are 0x80 or above,
      // so none looks like a quote, backslash or control character.
      std::string_view plain(run, static_cast<size_t>(p_ - run));
      for (size_t i = 0; i < plain.size();) {  // non-ASCII must be well-formed UTF-8
        if (static_cast<unsigned char>(plain[i]) < 0x80) {
          ++i;
          continue;
        }
        char32_t cp;
        size_t n = DecodeUtf8(plain, i, cp);
        if (n == 0) return false;
        i += n;
      }
      s.append(plain);
      // The run ended at the end of the text or at a raw control character, which JSON allows only
      // as an escape.
      if (p_ == end_ || static_cast<unsigned char>(*p_) < 0x20) return false;
      if (*p_ == '"') {
        ++p_;
        return true;
      }
      ++p_;  // the backslash
      if (p_ == end_) return false;
      char e = *p_++;
      switch (e) {
        case '"':
          s += '"';
          break;
        case '\\':
          s += '\\';
          break;
        case '/':
          s += '/';
          break;
        case 'b':
          s += '\b';
          break;
        case 'f':
          s += '\f';
          break;
        case 'n':
          s += '\n';
          break;
        case 'r':
          s += '\r';
          break;
        case 't':
          s += '\t';
          break;
        case 'u': {
          unsigned unit;
          if (!Unit(unit)) return false;
          char32_t cp = unit;
          // A low surrogate is valid only right after a high one, and that case is consumed below.
          if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            unsigned low;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!Unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600, one code point and so four
            // UTF-8 bytes, not two encoded surrogates.
            cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          Append(s, cp);
          break;
        }
        default:
          return false;
      }
    }
  }
  // First walks the JSON number grammar to find the end, then converts exactly that stretch. The
  // walk is needed because from_chars also takes forms JSON forbids, such as inf or 1. without
  // digits after the point.
  bool Number(Json& out) {
    const char* start = p_;
    auto digits = [&] {
      const char* d = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      return p_ - d;
    };
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_) return false;
    // A leading zero stands alone: in 012 only the 0 is taken, and the 1 then fails the caller's
    // check.
    if (*p_ == '0')
      ++p_;
    else if (digits() == 0)
      return false;
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      integer = false;
      if (digits() == 0) return false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      integer = false;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (digits() == 0) return false;
    }
    // As the full parser types them: unsigned unless negative, a float when too large.
    if (integer && *start == '-') {
      std::int64_t i;
      auto r = std::from_chars(start, p_, i);
      if (r.ec == std::errc() && r.ptr == p_) {
        out = i;
        return true;
      }
    } else if (integer) {
      std::uint64_t u;
      auto r = std::from_chars(start, p_, u);
      if (r.ec == std::errc() && r.ptr == p_) {
        out = u;
        return true;
      }
    }
    // Reached by numbers with a fraction or exponent and by integers past 64 bits:
    // 18446744073709551616 is one too large for unsigned and becomes a float.
    double d;
    auto r = std::from_chars(start, p_, d);
    if (r.ec != std::errc() || r.ptr != p_) return false;  // out of range: the full parser decides
    out = d;
    return true;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

Json ParseJson(std::string_view text) {
  // Giving up costs only time, as the text itself is untouched and the parser below starts again
  // from its first character.
  if (auto fast = FastReader(text).Read()) return std::move(*fast);
  OrderedBuilder builder;
  Json::sax_parse(text.begin(), text.end(), &builder);
  return std::move(builder.root);
}

// Skips ASCII bytes without a decode and answers true for an empty text.
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    size_t n = DecodeUtf8(text, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ToLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Steps over the line feed of a CR LF pair so it counts once: a CR LF b CR c becomes a LF b
      // LF c.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Expects line feeds only, as ToLineFeeds leaves them. A CR passes through unchanged, so a CR LF
// pair written with CR LF ends would come out as CR CR LF.
std::string FromLineFeeds(std::string_view text, std::string_view lineEnd) {
  if (lineEnd == "\n") return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      out += lineEnd;
    else
      out += c;
  }
  return out;
}

}  // namespace kestrel

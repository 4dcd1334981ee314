/*
 * Splits code line by line into symbols and the text between them, then matches a few patterns on
 * the split to find functions and variables. Both get_code_defs and build_code_declarations cut
 * the text with SplitLines, drop comment lines through a CommentFilter that must see the lines in
 * order, and hand the rest to symbolize_string. Lines that match no keyword pattern fall through
 * to FunctionExpression, which finds functions assigned to a name and rebuilds name and signature
 * from the pieces. ac_parse stands apart: it reads backwards from the end of its text and needs no
 * split.
 */
#include "model/code/CodeScan.h"

#include <algorithm>
#include <optional>

#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "model/code/Unicode.h"

namespace kestrel {

namespace {

const log::Logger& Log() { return log::GetLogger("CodeScan"); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Splits code into lines at LF, CR LF or a lone CR; `keepEnds` keeps the line ends.
std::vector<std::string_view> SplitLines(std::string_view code, bool keepEnds) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] != '\n' && code[i] != '\r') continue;
    // The end is noted before a CR LF pair moves i on to the LF: for "a\r\nb" end is 1 and i
    // becomes 2, so the line is "a" or, with its ends, "a\r\n", and the next one starts at 3.
    std::size_t end = i;
    if (code[i] == '\r' && i + 1 < code.size() && code[i + 1] == '\n') ++i;
    lines.push_back(code.substr(start, (keepEnds ? i + 1 : end) - start));
    start = i + 1;
  }
  if (start < code.size()) lines.push_back(code.substr(start));
  return lines;
}

// The text of the split line from non-symbol piece `piece` on.
std::string JoinFromPiece(const SplitLine& split, std::size_t piece) {
  std::string out;
  for (std::size_t i = piece; i < split.nonsymbols.size() || i < split.symbols.size(); ++i) {
    if (i < split.nonsymbols.size()) out += split.nonsymbols[i];
    if (i < split.symbols.size()) out += split.symbols[i];
  }
  return out;
}

// The text of the split line from symbol `symbol` on.
std::string JoinFromSymbol(const SplitLine& split, std::size_t symbol) {
  std::string out;
  for (std::size_t i = symbol; i < split.symbols.size(); ++i) {
    out += split.symbols[i];
    if (i + 1 < split.nonsymbols.size()) out += split.nonsymbols[i + 1];
  }
  return out;
}

// Everything up to and including the first ")", or the empty text without one.
std::string CutAfterParen(std::string_view s) {
  auto pos = s.find(')');
  return pos == std::string_view::npos ? std::string() : std::string(s.substr(0, pos + 1));
}

struct FoundFunction {
  std::string name, signature;
};

// Functions assigned to a name: "x = function(...)", "x: function(...)",
// "x = (...) => ...". Nothing when the line is no such assignment.
std::optional<FoundFunction> FunctionExpression(const SplitLine& split) {
  const auto& pieces = split.nonsymbols;
  const auto& symbols = split.symbols;
  auto anyPiece = [&](auto pred) { return std::any_of(pieces.begin(), pieces.end(), pred); };
  const bool hasFunction = std::find(symbols.begin(), symbols.end(), "function") != symbols.end();
  const bool assignPiece =
      anyPiece([](const std::string& p) { return p == " = " || p == "=" || p == ":" || p == ": "; });
  const bool arrow = anyPiece([](const std::string& p) { return Contains(p, "=>"); });
  const bool spacedAssign = anyPiece([](const std::string& p) { return Contains(p, " = "); });
  if (!((hasFunction && assignPiece) || (arrow && spacedAssign))) return std::nullopt;

  auto firstSpacedAssign = [&]() -> std::optional<std::size_t> {
    for (std::size_t q = 0; q < pieces.size(); ++q)
      if (Contains(pieces[q], " = ")) return q;
    return std::nullopt;
  };

  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const std::string& piece = pieces[p];
    // For "const f = (a) => a + 1" the symbols before piece 2, " = (", give the name f, the text
    // from that piece on is put back, and the cut at "=>" leaves the signature "f = (a)".
    if (Contains(piece, "=>")) {
      auto q = firstSpacedAssign();
      if (!q) return std::nullopt;
      std::string name = parse_function_name(symbols, *q);
      std::string sig = std::string(TrimRight(name + JoinFromPiece(split, *q)));
      sig = std::string(TrimRight(std::string_view(sig).substr(0, sig.find("=>"))));
      return FoundFunction{name, sig};
    }
    // The last piece may have no symbol after it; leaving here keeps the reads of symbols[p] below
    // in range.
    if (p == symbols.size()) return std::nullopt;
    // "var f = function(a) {" gives the name f and the signature "f = function(a)": the keyword
    // stays, the text after the first ")" goes.
    if (Contains(piece, " = ") && symbols[p] == "function") {
      auto q = firstSpacedAssign();  // exists: this piece has one
      std::string name = parse_function_name(symbols, *q);
      return FoundFunction{name, CutAfterParen(TrimRight(name + JoinFromPiece(split, *q)))};
    }
    auto trimmed = Trim(piece);
    // A colon, or an equals sign without blanks on both sides, comes here. The text is taken from
    // the piece after the keyword, so "x: function(a) {" gives "x(a)".
    if ((trimmed == "=" || trimmed == ":") && symbols[p] == "function" && p + 1 < pieces.size() &&
        StartsWith(pieces[p + 1], "(")) {
      std::string name = parse_function_name(symbols, p);
      return FoundFunction{name, CutAfterParen(name + std::string(Trim(JoinFromPiece(split, p + 1))))};
    }
  }
  return std::nullopt;
}

// Skips JavaScript comment lines; answers true for a line to skip.
class CommentFilter {
 public:
  // Must be called once for each line in order, since an open block carries over to the next call.
  // The line that closes a block is skipped whole, and a mark further inside a line of code opens
  // nothing.
  bool Skip(std::string_view line) {
    auto trimmed = Trim(line);
    if (inBlock_) {
      if (Contains(line, "*/")) inBlock_ = false;
      return true;
    }
    if (StartsWith(trimmed, "//")) return true;
    if (StartsWith(trimmed, "/*")) {
      // The closing mark must follow the opening one: "/*/" opens a block.
      if (!Contains(trimmed.substr(2), "*/")) inBlock_ = true;
      return true;
    }
    return false;
  }

 private:
  bool inBlock_ = false;
};

std::string DescribeFunctions(const std::vector<CodeFunction>& functions) {
  std::string out = "[";
  for (std::size_t i = 0; i < functions.size(); ++i) {
    if (i) out += ", ";
    out += Fmt("({}, {}, {})", functions[i].name, functions[i].signature, functions[i].line);
  }
  return out + "]";
}

}  // namespace

SplitLine symbolize_string(std::string_view line) {
  SplitLine split;
  // A remark: the keyword is the one symbol, whatever follows it.
  auto trimmed = Trim(line);
  // A blank must follow the three letters, so "reminder = 1" is split as usual. The size is tested
  // first, which keeps trimmed[3] in range.
  if (trimmed.size() >= 4 && AsciiLower(trimmed.substr(0, 3)) == "rem" && (trimmed[3] == ' ' || trimmed[3] == '\t')) {
    std::size_t at = 0;
    while (IsBlank(line[at])) ++at;
    split.nonsymbols.emplace_back(line.substr(0, at));
    split.symbols.emplace_back(line.substr(at, 3));
    split.nonsymbols.emplace_back(line.substr(at + 3));
    return split;
  }

  bool inText = false, inComment = false, inSymbol = false;
  std::size_t start = 0;  // start of the open piece (symbol or non-symbol)
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t at = pos;
    const char32_t c = unicode::NextCodePoint(line, pos);
    // A doubled quote inside text switches inText off and on again, so the text goes on after it.
    if (c == U'"' && !inComment) {
      inText = !inText;
    } else if (c == U'\'' && !inText) {
      inComment = true;
    } else if (!inComment && !inText && !inSymbol && unicode::IsLetter(c)) {
      // A point right before the letter belongs to the symbol (a member).
      std::size_t symbolStart = (at > 0 && line[at - 1] == '.') ? at - 1 : at;
      // In "a.item" the point ended the symbol "a" at offset 1 and the next symbol starts there
      // too, so the piece between them is empty and ".item" keeps its point.
      split.nonsymbols.emplace_back(line.substr(start, symbolStart - start));
      start = symbolStart;
      inSymbol = true;
    } else if (inSymbol && !(unicode::IsLetter(c) || unicode::IsDigit(c) || c == U'_')) {
      split.symbols.emplace_back(line.substr(start, at - start));
      start = at;
      inSymbol = false;
    }
  }
  if (inSymbol)
    split.symbols.emplace_back(line.substr(start));
  else
    split.nonsymbols.emplace_back(line.substr(start));
  return split;
}

std::string combine_symbolized_string(const SplitLine& split) { return JoinFromPiece(split, 0); }

std::vector<std::string> ac_parse(std::string_view text) {
  std::string kept;  // reversed
  char open = 0;     // the closer of the open bracket
  std::size_t i = text.size();
  while (i > 0) {
    // Step back over one code point.
    std::size_t begin = i - 1;
    while (begin > 0 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    std::string_view ch = text.substr(begin, i - begin);
    i = begin;
    // Inside brackets everything is dropped up to an opener of the same kind: in "x[a(1)]" the "("
    // is no match for "]", so the search runs on to "[" and leaves "x[]".
    if (open) {
      if ((open == ')' && ch == "(") || (open == ']' && ch == "[")) {
        kept.insert(0, ch);
        open = 0;
      }
      continue;
    }
    if (ch == ")" || ch == "]") {
      open = ch[0];
      kept.insert(0, ch);
      continue;
    }
    std::size_t p = 0;
    char32_t c = unicode::NextCodePoint(ch, p);
    if (c == U'.' || c == U'_' || c == U'$' || unicode::IsLetter(c) || unicode::IsDigit(c)) {
      kept.insert(0, ch);
      continue;
    }
    break;
  }
  std::vector<std::string> parts;
  std::size_t from = 0;
  // Runs at least once, so the answer is never an empty list: text that ends in no expression
  // gives one empty part.
  for (;;) {
    auto dot = kept.find('.', from);
    parts.push_back(kept.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
    if (dot == std::string::npos) break;
    from = dot + 1;
  }
  return parts;
}

std::string parse_function_name(const std::vector<std::string>& symbols, std::size_t position) {
  position = std::min(position, symbols.size());
  std::string name;
  for (std::size_t i = 0; i < position; ++i) {
    // position > 1 comes first because position - 2 would wrap round in an unsigned type. With
    // "var", "f" and position 2 the symbol at 0 is left out and the name is f; "obj", ".run" join
    // to "obj.run".
    if (position > 1 && i == position - 2 && (symbols[i] == "var" || symbols[i] == "const" || symbols[i] == "let"))
      continue;
    name += symbols[i];
  }
  return name;
}

CodeDefs get_code_defs(std::string_view code) {
  CodeDefs defs;
  CommentFilter comments;
  int number = -1;
  for (std::string_view line : SplitLines(code, false)) {
    // Counted before a line can be skipped, so comment lines keep their place in the numbering and
    // the first line is 0.
    ++number;
    if (comments.Skip(line)) continue;
    SplitLine split = symbolize_string(line);
    const auto& symbols = split.symbols;
    if (symbols.size() < 2) continue;
    const std::string first = AsciiLower(symbols[0]);
    // The signature starts at the name: "Sub Foo(a)" gives "Foo(a)". "End Sub" is not taken, as
    // its first symbol is "End".
    if (first == "function" || first == "sub") {
      defs.functions.push_back({symbols[1], std::string(Trim(JoinFromSymbol(split, 1))), number});
    } else if (first == "dim") {
      for (std::size_t i = 1; i < symbols.size(); ++i) {
        // Only blanks or a remark after the last name end the line as well.
        bool scalar = i + 1 >= split.nonsymbols.size();
        // In "Dim a, b(3)" the piece after a is "," once trimmed, so a is a scalar; after b comes
        // "(3)", which makes it an array.
        if (!scalar) {
          auto after = Trim(split.nonsymbols[i + 1]);
          scalar = after == "," || (i + 1 == symbols.size() && (after.empty() || after.front() == '\''));
        }
        (scalar ? defs.variables : defs.arrays).push_back(symbols[i]);
      }
    } else if (auto found = FunctionExpression(split)) {
      defs.functions.push_back({found->name, found->signature, number});
    }
  }
  Log().Info(Fmt("get_code_defs {}", DescribeFunctions(defs.functions)));
  return defs;
}

std::vector<DeclarationPtr> build_code_declarations(std::string_view code) {
  std::vector<DeclarationPtr> found;
  CommentFilter comments;
  const auto lines = SplitLines(code, true);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line(lines[n]);
    // BASIC continuation: a trailing "_" joins the next line directly.
    while (!Trim(line).empty() && Trim(line).back() == '_' && n + 1 < lines.size()) {
      // "Dim a, _" followed by "b" becomes "Dim a, b". The line end must go first, so that
      // pop_back takes the underscore. n moves on with each join, so a joined line is not scanned
      // again by itself.
      line = std::string(TrimRight(line));
      line.pop_back();
      line += lines[++n];
    }
    if (comments.Skip(line)) continue;
    SplitLine split = symbolize_string(line);
    const auto& symbols = split.symbols;
    const auto& pieces = split.nonsymbols;
    if (symbols.empty()) continue;
    const std::string first = AsciiLower(symbols[0]);
    if (first == "dim") {
      for (std::size_t i = 1; i < symbols.size(); ++i) {
        // The second test is for a value given on the Dim line: in "Dim x = foo(1)" the piece
        // before foo is "=", so its bracket is a call and not an array bound.
        bool isArray =
            i + 1 < pieces.size() && StartsWith(Trim(pieces[i + 1]), "(") && !StartsWith(Trim(pieces[i]), "=");
        found.push_back(VariableDeclaration::Make(symbols[i], isArray));
      }
    } else if ((first == "sub" || first == "function") && symbols.size() > 1) {
      // Unlike in get_code_defs, the signature keeps the keyword and loses a remark: "Sub Foo(a) '
      // note" gives "Sub Foo(a)". With no apostrophe the whole line is taken.
      found.push_back(
          FunctionDeclaration::Make(symbols[1], std::string(Trim(std::string_view(line).substr(0, line.find('\''))))));
    } else if (symbols[0] == "async" && symbols.size() > 2 && symbols[1] == "function") {
      found.push_back(FunctionDeclaration::Make(symbols[2], symbols[2] + "() {"));
    } else if (std::any_of(symbols.begin(), symbols.end(),
                           [](const std::string& s) { return s == "Array" || s == "Split"; }) &&
               std::any_of(pieces.begin(), pieces.end(), [](const std::string& p) { return p == " = " || p == "="; })) {
      // "parts = Split(s)" declares parts as an array. The test stands before FunctionExpression,
      // so a line that fits both is an array.
      found.push_back(VariableDeclaration::Make(symbols[0], true));
    } else if (auto fn = FunctionExpression(split)) {
      found.push_back(FunctionDeclaration::Make(fn->name, fn->signature));
    }
  }
  Log().Info("build_code_declarations");
  return found;
}

}  // namespace kestrel

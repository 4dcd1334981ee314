// Line scanners for BASIC and JavaScript code: no parser, just the split of a
// line into symbols and the text between them, and the few patterns the
// editors, the toolbox and the translator need (declared functions, arrays,
// the dotted expression before the caret).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/code/Declaration.h"

namespace kestrel {

// A split line: pieces alternate non-symbol 0, symbol 0, non-symbol 1, ...
// There is one more non-symbol piece than symbols, except when the line ends
// inside a symbol (equal counts). Joining them in order gives the line back.
struct SplitLine {
  std::vector<std::string> nonsymbols;
  std::vector<std::string> symbols;
  bool operator==(const SplitLine&) const = default;
};

// A symbol starts with a (Unicode) letter outside double-quoted text and
// outside an apostrophe comment, runs over letters, digits and underscores,
// and takes a point standing right before it ("obj.member" gives "obj" and
// ".member"). A line whose trimmed text starts with "rem " (any case) is a
// remark: the keyword is the only symbol.
SplitLine symbolize_string(std::string_view line);
std::string combine_symbolized_string(const SplitLine& split);

// The parts of the dotted expression that ends `text` (the line up to the
// caret): "a.item(3).te" gives {"a", "item()", "te"}; a trailing point gives
// an empty last part.
std::vector<std::string> ac_parse(std::string_view text);

// The symbols before `position` joined with nothing between them; a "var",
// "const" or "let" two places before the position is left out.
std::string parse_function_name(const std::vector<std::string>& symbols, std::size_t position);

// A function of the code editor's function list.
struct CodeFunction {
  std::string name;
  std::string signature;
  int line = 0;  // counted from 0
  bool operator==(const CodeFunction&) const = default;
};

struct CodeDefs {
  std::vector<CodeFunction> functions;
  std::vector<std::string> variables;  // scalars of Dim lines
  std::vector<std::string> arrays;     // arrays of Dim lines
};

// Functions, scalar and array variables of `code`, for the function list and
// the editor's "Array" completion associations. A Dim name is a scalar when a
// comma follows it or nothing but blanks or a remark ends the line after it;
// anything else after it (a bound) makes it an array.
CodeDefs get_code_defs(std::string_view code);

// Function and variable declarations of `code` in the order found (BASIC
// continuation lines joined first).
std::vector<DeclarationPtr> build_code_declarations(std::string_view code);

}  // namespace kestrel

/*
 * Checks the code scanner with tables of input and expected output. The early tests take one line
 * or a list of symbols: a line is split into symbols and the text between, joined again, read back
 * from a caret, or searched for a function's name. The later ones give multi-line scripts, mixing
 * Basic and JavaScript forms, to get_code_defs and build_code_declarations, which report
 * signatures differently for the same kind of header. Declarations are flattened into plain values
 * first, so that a whole result can be compared at once.
 */
#include <gtest/gtest.h>

#include "model/code/CodeScan.h"

namespace kestrel {
namespace {

using Strings = std::vector<std::string>;

// The two lists interleave, starting with a nonsymbol: "Dim a " is "" + "Dim" + " " + "a" + " ". A
// line that begins with a symbol therefore still has an empty first nonsymbol.
struct SplitCase {
  std::string line;
  Strings nonsymbols, symbols;
};

TEST(SymbolizeString, SplitsLinesIntoSymbolsAndTheTextBetween) {
  // Digits can continue a symbol but not start one, so "2e" leaves "2" in the text and gives the
  // symbol "e". A dot belongs to the symbol after it, as in ".member", but stays text in "123.5".
  // Quoted text, and what follows an apostrophe or a "rem" with a blank after it, is not searched
  // for symbols.
  const std::vector<SplitCase> cases{
      {"", {""}, {}},
      {"Dim a", {"", " "}, {"Dim", "a"}},  // ends inside a symbol: equal counts
      {"Dim a ", {"", " ", " "}, {"Dim", "a"}},
      {"  REM This is it", {"  ", " This is it"}, {"REM"}},
      {"\trem\tx = \"y\"", {"\t", "\tx = \"y\""}, {"rem"}},
      {"Remark = 1", {"", " = 1"}, {"Remark"}},  // not a remark: no blank after "rem"
      {"rem", {""}, {"rem"}},
      {"x = obj.member + 1", {"", " = ", "", " + 1"}, {"x", "obj", ".member"}},
      {"a.b.c", {"", "", ""}, {"a", ".b", ".c"}},
      {"n = 123.5 + 2e", {"", " = 123.5 + 2"}, {"n", "e"}},
      {"MsgBox \"Hello world\" ' say hi", {"", " \"Hello world\" ' say hi"}, {"MsgBox"}},
      {"\"x\".length", {"\"x\""}, {".length"}},
      {"a2_b$c", {"", "$"}, {"a2_b", "c"}},
      // A quote or apostrophe inside a symbol switches but does not end it.
      {"ab\"cd ef\" gh", {"", " ef\" "}, {"ab\"cd", "gh"}},
      {"x'y z", {"", " z"}, {"x'y"}},
      {"größe = 1", {"", " = 1"}, {"größe"}},
      {"名前 = x٣", {"", " = "}, {"名前", "x٣"}},
      {"1abc", {"1"}, {"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SplitLine split = symbolize_string(c.line);
    EXPECT_EQ(split.nonsymbols, c.nonsymbols);
    EXPECT_EQ(split.symbols, c.symbols);
  }
}

TEST(SymbolizeString, JoiningThePiecesGivesTheLineBack) {
  // Splitting must lose no byte, even for invalid UTF-8, unclosed quotes or line ends, since the
  // pieces are all there is to rebuild the line from.
  const Strings lines{
      "",
      "   ",
      "Sub Button1_onclick() ' remark \"quoted\"",
      "  Rem  spaced remark  ",
      "x = \"unclosed text",
      "y = 'comment with \"quote",
      "obj.method(a, b).prop = .5",
      "for (let i = 0; i < n; i++) { total += arr[i]; }",
      "\xff\xfe broken utf-8 \xc3",
      "ünïcödé.mëmber_1 = 名前",
      "line with crlf\r\n",
      ".leading",
      "trailing.",
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line);
    SplitLine split = symbolize_string(line);
    EXPECT_EQ(combine_symbolized_string(split), line);
    // The counts are equal when the line ends inside a symbol; otherwise one more nonsymbol closes
    // it. An empty line gives one nonsymbol and no symbol.
    EXPECT_TRUE(split.nonsymbols.size() == split.symbols.size() || split.nonsymbols.size() == split.symbols.size() + 1);
  }
}

TEST(AcParse, GivesThePartsOfTheDottedExpressionBeforeTheCaret) {
  // The caret stands at the end of the text, and the last part is the word being typed, empty
  // after a dot or a blank. Arguments are dropped but their brackets stay, so "item(3)" becomes
  // "item()". In "a(b(c)).x" the opener before c ends the skipped text, and the opener after a
  // then ends the expression, leaving "b()" and "x".
  const std::vector<std::pair<std::string, Strings>> cases{
      {"x = List1.item(3).te", {"List1", "item()", "te"}},
      {"  foo(a, b).", {"foo()", ""}},
      {"a.b", {"a", "b"}},
      {"MsgBox ", {""}},
      {"", {""}},
      {"x = arr[i + 1].len", {"arr[]", "len"}},
      {"$el.x_1", {"$el", "x_1"}},
      {"document.getElementById(\"a b\").sty", {"document", "getElementById()", "sty"}},
      // Inner brackets are not counted: the first opener closes.
      {"a(b(c)).x", {"b()", "x"}},
      {"f(x", {"x"}},
      {"größe.wert", {"größe", "wert"}},
  };
  for (const auto& [text, parts] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ac_parse(text), parts);
  }
}

TEST(ParseFunctionName, JoinsTheSymbolsBeforeThePositionWithoutADeclaringKeyword) {
  // The position counts the symbols to take, so the one at that index is left out: position 2 in
  // {"var", "foo", "function"} sees only the first two. Declaring keywords are dropped wherever
  // they stand, except that a keyword on its own is kept as the name.
  const std::vector<std::tuple<Strings, std::size_t, std::string>> cases{
      {{"var", "foo", "function"}, 2, "foo"},
      {{"let", "x"}, 2, "x"},
      {{"const", "y"}, 2, "y"},
      {{"obj", ".method", "function"}, 2, "obj.method"},
      {{"var"}, 1, "var"},
      {{"Var", "x"}, 2, "Varx"},  // exact case only
      {{"a", "var", "b"}, 3, "ab"},
      {{"a", "b"}, 0, ""},
  };
  for (const auto& [symbols, position, name] : cases) {
    EXPECT_EQ(parse_function_name(symbols, position), name);
  }
}

const char* kMixedCode =
    "Sub Button1_onclick() ' show it\n"          // 0
    "  Dim a, b(5), c\n"                         // 1
    "End Sub\n"                                  // 2
    "Function Twice(n)\n"                        // 3
    "/* a block comment\n"                       // 4
    "function Hidden(x) {\n"                     // 5
    "*/ function AlsoHidden() {\n"               // 6
    "// function Commented() {}\n"               // 7
    "/* one-line */ function Skipped() {}\n"     // 8
    "var f = function(a, b) {\n"                 // 9
    "obj.method = function (x) { return x; }\n"  // 10
    "  key: function(y) {\n"                     // 11
    "const g = (p, q) => p + q;\n"               // 12
    "list.map(x => x * 2);\n"                    // 13
    "function plain(z) {\r\n"                    // 14
    "Dim scalarTrailing \n"                      // 15
    "Dim scalarRemark ' counter\n";              // 16

TEST(GetCodeDefs, FindsFunctionsScalarsAndArraysWithTheirLines) {
  CodeDefs defs = get_code_defs(kMixedCode);
  // The form of a signature depends on the header. After a leading Sub or Function keyword it is
  // the rest of the line, remark included and carriage return dropped; for an assigned function it
  // ends at the closing bracket, without var or const; for a key it is the name joined to the
  // parameters.
  const std::vector<CodeFunction> functions{
      {"Button1_onclick", "Button1_onclick() ' show it", 0},
      {"Twice", "Twice(n)", 3},
      {"f", "f = function(a, b)", 9},
      {"obj.method", "obj.method = function (x)", 10},
      {"key", "key(y)", 11},
      {"g", "g = (p, q)", 12},
      {"plain", "plain(z) {", 14},
  };
  EXPECT_EQ(defs.functions, functions);
  // Only names from Dim lines are listed, so f and g are absent although var and const declare
  // them. The bounds in b(5) put b among the arrays instead.
  EXPECT_EQ(defs.variables, (Strings{"a", "c", "scalarTrailing", "scalarRemark"}));
  EXPECT_EQ(defs.arrays, (Strings{"b"}));
}

TEST(GetCodeDefs, FunctionExpressionWithoutParenthesesHasAnEmptySignature) {
  CodeDefs defs = get_code_defs("handler = function");
  // Stops the test when the count is wrong, because the next lines index the first element.
  ASSERT_EQ(defs.functions.size(), 1u);
  EXPECT_EQ(defs.functions[0].name, "handler");
  EXPECT_EQ(defs.functions[0].signature, "");
}

struct Found {
  std::string type, id;
  std::optional<std::string> signature;
  bool isArray = false;
  // Compares member by member, so a missing signature differs from an empty one.
  bool operator==(const Found&) const = default;
};

// GoogleTest finds this through the namespace of Found and uses it to print readable values when a
// comparison fails.
void PrintTo(const Found& f, std::ostream* out) {
  *out << f.type << "(" << f.id << ", " << (f.signature ? "\"" + *f.signature + "\"" : "null") << ", "
       << (f.isArray ? "array" : "scalar") << ")";
}

std::vector<Found> Describe(const std::vector<DeclarationPtr>& declarations) {
  std::vector<Found> out;
  for (const auto& d : declarations) {
    Found f{d->Type(), d->Id(), std::nullopt, false};
    // AsFunction gives null for a variable, which leaves the signature unset.
    if (auto fn = d->AsFunction()) f.signature = fn->signature();
    if (auto var = d->AsVariable()) f.isArray = var->is_array();
    out.push_back(f);
  }
  return out;
}

TEST(BuildCodeDeclarations, FindsDeclarationsInOrder) {
  const char* code =
      "Dim a, b(5), c\n"
      "Dim total = (x + 1)\n"
      "Sub Save(name, _\n"
      "         mode) ' writes it\n"
      "x = 1 ' a remark continues too _\n"
      "Sub Swallowed()\n"
      "async function load() {\n"
      "parts = Split(s, \",\")\n"
      "items=Array(1, 2)\n"
      "/*\n"
      "Function Hidden()\n"
      "*/\n"
      "var f = function(a) {\n"
      "const g = async (p) => p;\n"
      "function js(x) { return 'y'; }\n";
  // "Sub Swallowed()" is absent because the underscore ending the remark above it joins it to that
  // remark. A bracket after "=" does not make total an array, while Split and Array on the right
  // side do make one. The signature of js stops at the apostrophe, which counts as the start of a
  // remark even in JavaScript.
  const std::vector<Found> expected{
      {"VariableDeclaration", "a", std::nullopt, false},
      {"VariableDeclaration", "b", std::nullopt, true},
      {"VariableDeclaration", "c", std::nullopt, false},
      {"VariableDeclaration", "total", std::nullopt, false},
      {"VariableDeclaration", "x", std::nullopt, false},
      {"FunctionDeclaration", "Save", "Sub Save(name,          mode)", false},
      {"FunctionDeclaration", "load", "load() {", false},
      {"VariableDeclaration", "parts", std::nullopt, true},
      {"VariableDeclaration", "items", std::nullopt, true},
      {"FunctionDeclaration", "f", "f = function(a)", false},
      {"FunctionDeclaration", "g", "g = async (p)", false},
      {"FunctionDeclaration", "js", "function js(x) { return", false},
  };
  EXPECT_EQ(Describe(build_code_declarations(code)), expected);
}

TEST(BuildCodeDeclarations, ContinuationJoinsTheWholeHeader) {
  auto found = build_code_declarations("Sub Long(a, _\n  b, _\n  c)\nEnd Sub\n");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->Id(), "Long");
  // Only the underscore and the line break go: the blank before the underscore and the two that
  // indent the next line remain, giving three blanks after each comma.
  EXPECT_EQ(found[0]->AsFunction()->signature(), "Sub Long(a,   b,   c)");
  // A continuation on the last line has nothing to join.
  EXPECT_EQ(Describe(build_code_declarations("Sub Tail(a) _")),
            (std::vector<Found>{{"FunctionDeclaration", "Tail", "Sub Tail(a) _", false}}));
}

TEST(Declarations, AreObjectsOfTheirOwnClassesWithDefaults) {
  auto fn = FunctionDeclaration::Make("f");
  EXPECT_EQ(fn->Type(), "FunctionDeclaration");
  // A declaration made from an id alone has no signature at all, as opposed to an empty one.
  EXPECT_EQ(fn->signature(), std::nullopt);
  EXPECT_EQ(fn->Values().begin().key(), "_uuid");
  auto var = VariableDeclaration::Make("v");
  EXPECT_FALSE(var->is_array());
  EXPECT_EQ(var->Id(), "v");
  EXPECT_EQ(Declaration::Make("d")->Type(), "Declaration");
  EXPECT_EQ(var->AsFunction(), nullptr);
}

}  // namespace
}  // namespace kestrel

// The tool service client against the real service (node data/node/tarnserve.js
// on a free port) and, for the failure paths, a stub server that answers
// anything but what the client expects.
#include <gtest/gtest.h>

#include "platform/ChildProcess.h"
#include "platform/Http.h"
#include "model/object/PaletteClass.h"
#include "model/object/TarnObject.h"
#include "model/translator/Translator.h"
#include "TestSupport.h"

namespace kestrel {
namespace {

using test::FakeHost;
using test::LogCapture;
using test::RefusedPort;
using Json = Translator::Json;

// Starts a node script and reads the port from its first output line.
struct NodeServer {
  std::unique_ptr<ChildProcess> process;
  int port = 0;

  explicit NodeServer(std::vector<std::string> args) {
    ChildOptions o;
    o.argv = {"node"};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    process = ChildProcess::Spawn(o);
    auto line = process->ReadLine(std::chrono::seconds(30));
    if (!line) throw std::runtime_error("no port from " + args.back());
    port = std::stoi(*line);
    process->DrainInBackground();
  }
  ~NodeServer() { process->Terminate(); }
};

// Answers by path: the translate of a fixed line, a lint of null entries,
// and text that is not JSON for everything else.
const char* STUB = R"JS(
const http = require("http");
const s = http.createServer((req, res) => {
  req.resume();
  req.on("end", () => {
    if (req.url === "/translate") return res.end(JSON.stringify({ error: false, output: "x   =   1;" }));
    if (req.url === "/lint") return res.end(JSON.stringify({ errors: [null, null] }));
    res.end("<html>not json</html>");
  });
});
s.listen(0, "127.0.0.1", () => console.log(s.address().port));
)JS";

// Answers every operation with the number of connections it has accepted;
// after a lint it closes the connection without saying so, as a server does
// when a kept connection has been idle too long.
const char* COUNTING_STUB = R"JS(
const http = require("http");
let connections = 0;
const s = http.createServer((req, res) => {
  req.resume();
  req.on("end", () => {
    const n = String(connections);
    if (req.url === "/lint") {
      res.end(JSON.stringify({ errors: [] }));
      res.on("finish", () => setImmediate(() => req.socket.destroy()));
      return;
    }
    res.end(JSON.stringify({ error: false, output: n, code: n }));
  });
});
s.on("connection", () => connections++);
s.listen(0, "127.0.0.1", () => console.log(s.address().port));
)JS";

class TranslatorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service_ = new NodeServer({(test::DataDir() / "node" / "tarnserve.js").string()});
    stub_ = new NodeServer({"-e", STUB});
  }
  static void TearDownTestSuite() {
    delete service_;
    delete stub_;
  }
  Translator real() const { return Translator(service_->port); }
  Translator stub() const { return Translator(stub_->port); }

  static NodeServer* service_;
  static NodeServer* stub_;
};
NodeServer* TranslatorTest::service_ = nullptr;
NodeServer* TranslatorTest::stub_ = nullptr;

TEST(PrepForCheck, RulesAndEdgeCases) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // line comments
      {"// a comment only", ""},
      {"//", ""},
      {"x = 1; // note", "x = 1; "},
      {"s = \"a // b\";", "s = \"a // b\";"},
      {"s = 'a // b';", "s = 'a "},
      {"/", "/"},
      // braces
      {"}", "{}"},
      {"}}", "{{}}"},
      {"if (x) {", "if (x) {}"},
      {"s = \"{\";", "s = \"{\";"},
      {"} x {", "{} x {}"},
      // the patch rules
      {" } else {", "if(true){ } else {}"},
      {"} else if (y) {", "if(true){} else if (y) {}"},
      {"}else if (y) {", "if(true){}else if (y) {}"},
      {"return returnValue;\n}", "function a(){return returnValue;\n}"},
      {"if (x) { return returnValue; }", "function a(){if (x) { return returnValue; }}"},
      {"if (x) { return; }", "function a(){if (x) { return; }}"},
      {"break;", "do {break;} while (true)"},
      {" break;", "do { break;} while (true)"},
      {"if (x) { break; }", "do {if (x) { break; }} while (true)"},
      {"if (x) { break  }", "do {if (x) { break  }} while (true)"},
      {"case (_select == 1):", "switch (true) {case (_select == 1): {}}"},
      {"case 1:  ", "switch (true) {case 1: {}}"},
      {"default:", "switch (true) {default: {}}"},
      {"do {", "do {} while (false)"},
      {"if (!(x)) break; } while(true);", "do {if (!(x)) break; } while(true);"},
      {"do { if (!(x)) break;", "do { if (!(x)) break;}while(false)"},
      {"try {", "//try {}"},
      {"} catch (err) {", "// {} catch (err) {}"},
      {"} finally {", "// {} finally {}"},
      {"x = await f();", "async function foo(){x = await f();}"},
      {"x = awaitable;", "x = awaitable;"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Translator::_prep_for_check(in), out) << "[" << in << "]";
}

TEST(TranslatorErrorText, DescriptionThenServiceTextInParentheses) {
  TranslatorError e("Bad thing.", "Line 3: Expected 'Then'");
  EXPECT_STREQ(e.what(), "Bad thing. (Line 3: Expected 'Then')");
  EXPECT_EQ(e.Text(), e.what());
  EXPECT_EQ(e.js_exception(), "Line 3: Expected 'Then'");
  const Error& base = e;
  EXPECT_STREQ(base.what(), "Bad thing. (Line 3: Expected 'Then')");
}

TEST(ProjectScan, NamesDeclaredAsFunctionAndArrayGoAsFunctions) {
  auto names = Translator::ScanScripts({
      "Function A()\nEnd Function\nSub B\nEnd Sub\nFunction C()\nEnd Function\n",
      "Dim A(3)\nDim B(2)\nDim C(1)\nDim Keep(5), scalar\n",
  });
  EXPECT_EQ(names.functions, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(names.arrays, (std::vector<std::string>{"Keep"}));
  EXPECT_EQ(names.variables, (std::vector<std::string>{"A", "B", "C", "Keep", "scalar"}));

  // Only module-level declarations are variables of the module: not a
  // procedure's Dims, nor a Class's fields.
  auto scoped = Translator::ScanScripts({
      "Dim count\nSub Tick()\n  Dim i\nEnd Sub\nPrivate Function F(x)\n  Dim j(2)\nEnd Function\n"
      "Class Bag\n  Dim items()\nEnd Class\nDim after(1)\nparts = Split(text, \",\")\n",
  });
  EXPECT_EQ(scoped.variables, (std::vector<std::string>{"count", "after", "parts"}));
  // A JavaScript block and a one-line procedure do not hide what follows them.
  auto blocks = Translator::ScanScripts({
      "JavaScript\nfunction helper() {\n  return 1;\n}\nEnd JavaScript\nDim one\n"
      "Function F() : F = 1 : End Function\nDim two\n",
  });
  EXPECT_EQ(blocks.variables, (std::vector<std::string>{"one", "two"}));
  // A Class's Default member is one of its procedures like any other.
  auto defaults = Translator::ScanScripts({
      "Class Money\n  Public Default Property Get Value\n    Value = amount\n  End Property\n"
      "  Public Default Function Item(i)\n    Item = i\n  End Function\nEnd Class\nDim after\n",
  });
  EXPECT_EQ(defaults.variables, (std::vector<std::string>{"after"}));

  TranslateNames given{{"f", "g"}, {"f", "f", "g", "g", "h"}, {}};
  Translator::DropFunctionArrays(given);
  EXPECT_EQ(given.arrays, (std::vector<std::string>{"h"}));
}

// A procedure's own Split, Array or Dim with bounds stays its local; what
// the module-level lines ReDim or assign is the project's.
TEST(ProjectScan, OnlyModuleLevelLinesMakeProjectArraysAndVariables) {
  auto names = Translator::ScanScripts({
      "Sub A()\n  parts = Split(\"x-y-z\", \"-\")\n  Dim local(3)\nEnd Sub\n"
      "Function B()\n  items = Array(1, 2)\n  ReDim inner(2)\nEnd Function\n"
      "ReDim grid(UBound(limits), 2)\nReDim Preserve more(4)\ntotal = 0\nTotal = 1\nSet conn = Nothing\n"
      "If total = 1 Then x = 2\nobj.prop = 1\nwho(1) = 2\nlist = Split(s)\n"
      "For i = 1 To 3\nNext\nFor Each item In list\nNext\n"
      // Statements apart on one line; a ":" in a text or a comment is none.
      "Dim d : d = DateSerial(2021, 1, 1)\nlabel = \"a: b = 1\" ' c: e = 2\n",
  });
  EXPECT_EQ(names.functions, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(names.arrays, (std::vector<std::string>{"list", "grid", "more"}));
  EXPECT_EQ(names.variables,
            (std::vector<std::string>{"list", "d", "grid", "more", "total", "conn", "i", "item", "label"}));
}

TEST(ProjectScan, WalksTheBasicObjectsOfAProject) {
  auto palette = Palette::WithBuiltins();
  auto project = TarnObject::Create(palette.Find("TarnProject"));
  auto basic = TarnObject::Create(palette.Find("TarnCode"));
  basic->SetProperty("language", "BASIC");
  basic->SetProperty("script", "Function Total()\nEnd Function\nDim Total(2), Items(4)");
  auto js = TarnObject::Create(palette.Find("TarnCode"));
  js->SetProperty("language", "JavaScript");
  js->SetProperty("script", "Dim Other(3)");
  project->append_child(basic);
  project->append_child(js);
  // The ids of forms and controls are the page's globals, spelled as declared.
  auto form = TarnObject::Create(palette.Find("TarnForm"));
  form->SetProperty("id", "MainForm");
  project->append_child(form);
  auto names = Translator::ScanProject(project);
  EXPECT_EQ(names.functions, (std::vector<std::string>{"Total"}));
  EXPECT_EQ(names.arrays, (std::vector<std::string>{"Items"}));
  EXPECT_EQ(names.variables, (std::vector<std::string>{"Total", "Items", "MainForm"}));
}

TEST(Presets, HoldTheTableValues) {
  auto high = Json::parse(Translator::javascript_obfuscator_high());
  auto medium = Json::parse(Translator::javascript_obfuscator_medium());
  auto low = Json::parse(Translator::javascript_obfuscator_low());
  EXPECT_EQ(high["stringArrayEncoding"], Json::array({"rc4"}));
  EXPECT_EQ(medium["stringArrayEncoding"], Json::array({"base64"}));
  EXPECT_EQ(low["stringArrayEncoding"], Json::array());
  EXPECT_EQ(medium["deadCodeInjectionThreshold"], 0.4);
  EXPECT_EQ(high["controlFlowFlatteningThreshold"], 1);
  EXPECT_FALSE(low.contains("controlFlowFlatteningThreshold"));
  EXPECT_FALSE(low.contains("deadCodeInjectionThreshold"));
  EXPECT_EQ(low["mangle"], true);
  EXPECT_EQ(high["debugProtection"], true);
  EXPECT_EQ(medium["debugProtection"], false);
  EXPECT_EQ(Json::parse(Translator::jshint_config()).size(), 10u);
}

TEST_F(TranslatorTest, TranslatesWithNamesAndFormats) {
  auto t = real();
  // A known array is a checked element.
  EXPECT_EQ(t.translate("x = a(1)\r\n", std::vector<std::string>{}, std::vector<std::string>{"a"}),
            "var x;\nx = Tarn.at1(a, 1);\n");
  // A name that is both is called.
  EXPECT_EQ(t.translate("x = a(1)", std::vector<std::string>{"a"}, std::vector<std::string>{"a"}),
            "var x;\nx = a(1);\n");
  // An unknown name is decided at run time.
  EXPECT_EQ(t.translate("x = a(1)"), "var x;\nx = Tarn.at1(a, 1);\n");
  // Formatter options reach the formatter.
  EXPECT_EQ(t.translate("Dim x\nIf x Then y = 1", std::nullopt, std::nullopt, nullptr, true, Json{{"tabWidth", 4}}),
            "var y;\nvar x;\nif (x) {\n    y = 1;\n}\n");
  // Output with a script element is returned as it came.
  std::string raw = t.translate("JavaScript\n<script>var   a=1</script>\nEnd JavaScript");
  EXPECT_EQ(raw, "<script>var   a=1</script>\n");
  // A formatter that fails leaves the translation as it came.
  LogCapture logs;
  EXPECT_EQ(t.translate("x  =  1", std::nullopt, std::nullopt, nullptr, true, Json{{"parser", "json"}}),
            "var x;\nx = 1;\n");
  EXPECT_TRUE(logs.Contains("Translate.prettier failed"));
}

TEST_F(TranslatorTest, TranslateScansTheProjectWhenGivenOne) {
  auto palette = Palette::WithBuiltins();
  auto project = TarnObject::Create(palette.Find("TarnProject"));
  auto code = TarnObject::Create(palette.Find("TarnCode"));
  code->SetProperty("language", "BASIC");
  code->SetProperty("script", "Dim grid(3)\nDim both(2)\nDim counter\nFunction both()\nEnd Function");
  project->append_child(code);
  auto t = real();
  EXPECT_EQ(t.translate("x = grid(1) + both(2) + other(3)", std::nullopt, std::nullopt, project),
            "var x;\nx = Tarn.add(Tarn.add(Tarn.at1(grid, 1), both(2)), Tarn.at1(other, 3));\n");
  // Without scanning, the lists given count: grid named a function is called.
  EXPECT_EQ(t.translate("x = grid(1)", std::vector<std::string>{"grid"}, std::nullopt, project, false),
            "var x;\nx = grid(1);\n");
  // A module-level variable of another module stays that variable inside a procedure.
  EXPECT_EQ(t.translate("Sub Tick()\n  counter = counter + 1\nEnd Sub", std::nullopt, std::nullopt, project),
            "function Tick() {\n  counter = Tarn.add(counter, 1);\n}\n");
}

TEST_F(TranslatorTest, ProjectScanIsKeptUntilItsCodeChanges) {
  auto palette = Palette::WithBuiltins();
  auto project = TarnObject::Create(palette.Find("TarnProject"));
  auto code = TarnObject::Create(palette.Find("TarnCode"));
  code->SetProperty("language", "BASIC");
  code->SetProperty("script", "Dim grid(3)");
  project->append_child(code);
  auto t = real();
  auto translate = [&](const TarnObjectPtr& p) { return t.translate("x = grid(1)", std::nullopt, std::nullopt, p); };
  const std::string element = "var x;\nx = Tarn.at1(grid, 1);\n", call = "var x;\nx = grid(1);\n";

  auto scans = Translator::ScansMade();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(translate(project), element);
  EXPECT_EQ(Translator::ScansMade() - scans, 1u);

  // Each kind of change is seen by the next translation.
  code->SetProperty("script", "Function grid(i)\nEnd Function");
  EXPECT_EQ(translate(project), call);
  code->SetProperty("language", "JavaScript");
  EXPECT_EQ(translate(project), element) << "a JavaScript module declares nothing";
  auto more = TarnObject::Create(palette.Find("TarnCode"));
  more->SetProperty("language", "BASIC");
  more->SetProperty("script", "Function grid(i)\nEnd Function");
  project->append_child(more);
  EXPECT_EQ(translate(project), call);
  project->delete_child(*more);
  EXPECT_EQ(translate(project), element);
  more->StoreValue("script", "Dim grid(3)");  // outside the project: scanned again, same names
  EXPECT_EQ(translate(project), element);

  // Another project is scanned for itself.
  auto other = TarnObject::Create(palette.Find("TarnProject"));
  other->append_child(more);
  more->StoreValue("script", "Function grid(i)\nEnd Function");
  scans = Translator::ScansMade();
  EXPECT_EQ(translate(other), call);
  EXPECT_EQ(translate(project), element);
  EXPECT_EQ(Translator::ScansMade() - scans, 2u);
}

TEST_F(TranslatorTest, TranslationErrorsRaiseTranslatorError) {
  LogCapture logs;
  try {
    real().translate("x = 1\nIf x Then\ny = 2");
    FAIL() << "no error";
  } catch (const TranslatorError& e) {
    EXPECT_EQ(e.description(),
              "An unexpected error occurred while translating.  Your code may contain a syntax error.");
    EXPECT_EQ(e.js_exception().rfind("Line 2: ", 0), 0u) << e.js_exception();
  }
  EXPECT_TRUE(logs.Contains("An unexpected error occurred while translating."));
}

TEST_F(TranslatorTest, EachCleanStatementLintsClean) {
  auto t = real();
  const char* lines[] = {
      "x = 1",
      "Dim a(10), b",
      "Const A = 3",
      "If x > 1 Then",
      "ElseIf y Then",
      "Else",
      "End If",
      "For i = 1 To 10 Step 2",
      "For Each v In items",
      "Next",
      "Next i",
      "Do",
      "Do While x < 3",
      "Do Until x",
      "Loop",
      "Loop While x",
      "Loop Until x = 2",
      "While x",
      "Wend",
      "Select Case n",
      "Select Case f(n)",
      "Case 1, 2",
      "Case 1 To 3",
      "Case Is > 2",
      "Case Else",
      "End Select",
      "Sub Foo(a, b)",
      "End Sub",
      "Function F(x)",
      "End Function",
      "Exit Sub",
      "Exit Function",
      "Exit For",
      "Exit Do",
      "If x Then Exit Sub",
      "If x Then Exit Function",
      "If x Then Exit For",
      "If x Then Exit Do",
      "If a Then b = 1 Else b = 2",
      "If a Then b = 1: c = 2",
      "MsgBox \"hi\"",
      "' a comment",
      "Rem a remark",
      "Call Foo(1)",
      "Foo 1, 2",
      "Foo",
      "s = \"it's // fine\"",
      "x = 1 ' note",
      "x = \"a\" & b & 2 ^ 3",
      "y = a Mod 2 \\ 3",
      "z = Not a And b Or c Xor d",
      "ReDim a(5)",
      "Option Explicit",
      "Try",
      "Catch e",
      "Catch",
      "Finally",
      "End Try",
      "With obj",
      ".Text = 1",
      ".Show 1, 2",
      "End With",
      "Class Foo",
      "End Class",
      "Property Get X()",
      "Property Let X(v)",
      "End Property",
      "On Error Resume Next",
      "On Error GoTo 0",
      "x = Await foo()",
      "Await foo()",
      "Sleep 100",
      "Async Function F()",
      "Async Sub S()",
      "Print a; b, c",
      "Erase a",
      "ReDim Preserve a(5, 2)",
      "r = a ANDb b ORb NOTb c",
      "r = a Imp b",
      "Set x = New Foo",
      "Dim p As New Foo",
      "r = a Is Nothing",
      "d = Date",
      "x = Now",
      "s = String(3, \"a\")",
      "Sub window_onload()",
      "Sub Button1_Click()",
      "Dim g(2, 3), h(1 To 4)",
  };
  for (const char* line : lines) EXPECT_EQ(t.check_syntax(line, 0), "") << line;
}

TEST_F(TranslatorTest, LintProblemsAndIgnoredCodes) {
  auto t = real();
  // A JavaScript reserved word as a variable parses as BASIC but not as JavaScript.
  EXPECT_NE(t.check_syntax("Dim class", 4), "");
  {
    LogCapture logs;
    // The loop variable made global (W088) is ignored.
    EXPECT_EQ(t.check_syntax("For Each v In items", 2), "");
    EXPECT_TRUE(logs.Contains("Ignoring error: ")) << "no ignored code was answered";
  }
  // Globals reach the lint.
  EXPECT_EQ(t.check_syntax("x = 1", 0, std::vector<std::string>{"MsgBox"}), "");
  EXPECT_THROW(t.check_syntax("If x Then Else Else", 0), TranslatorError);
  // Null entries are skipped.
  EXPECT_EQ(stub().check_syntax("x = 1", 0), "");
}

TEST_F(TranslatorTest, EslintAndPrettier) {
  auto t = real();
  Json config = {{"overrideConfig", {{"rules", {{"no-undef", "error"}}}}}};
  std::string report = t.eslint("var a = 1;\nfoo(a);\n", config, "Code1.js");
  EXPECT_NE(report.find("Code1.js"), std::string::npos) << report;
  EXPECT_NE(report.find("no-undef"), std::string::npos) << report;
  EXPECT_EQ(t.eslint("var a = 1;\n"), "");

  Json ok = t.prettier("function f(){return 1}", Json{{"tabWidth", 3}});
  EXPECT_EQ(ok["code"], "function f() {\n   return 1;\n}\n");
  Json bad = t.prettier("var a = (");
  EXPECT_EQ(bad["error"]["name"], "SyntaxError");
}

TEST_F(TranslatorTest, PresetsAreAcceptedByTheObfuscator) {
  auto t = real();
  const std::string code = "function add(a, b) { return a + b; }\nvar total = add(1, 2);\n";
  for (const char* method :
       {"javascript-obfuscator-high", "javascript-obfuscator-medium", "javascript-obfuscator-low"}) {
    FakeHost host;
    std::string out = t.transform(code, method, "", &host);
    EXPECT_NE(out, code) << method;
    EXPECT_FALSE(out.empty()) << method;
    EXPECT_TRUE(host.boxes.empty()) << method << ": " << host.boxes[0].text;
  }
  // Other methods naming the obfuscator take the settings given.
  FakeHost host;
  EXPECT_NE(t.transform(code, "javascript-obfuscator", R"({"compact":true})", &host), code);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(TranslatorTest, TransformEdgeCases) {
  auto t = real();
  const std::string code = "var a = 1; // note\n\nvar b = 2;\n";
  FakeHost host;
  EXPECT_EQ(t.transform(code, "jsmin.js", "", &host), "var a=1;var b=2;");
  EXPECT_EQ(t.transform(code, "none", "", &host), code);
  EXPECT_EQ(t.transform("<script>x</script>", "javascript-obfuscator-high", "", &host), "<script>x</script>");
  EXPECT_TRUE(host.boxes.empty());

  EXPECT_EQ(t.transform(code, "javascript-obfuscator", R"({"stringArrayEncoding":true})", &host), code);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Warning: Obfuscation.stringArrayEncoding must be an array.");

  EXPECT_EQ(t.transform("var a = (", "javascript-obfuscator-low", "", &host), "var a = (");
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[1].text, "Warning: Obfuscation failed, most likely due to a syntax error in your code.");

  EXPECT_THROW(t.transform(code, "javascript-obfuscator", "{not json", &host), Error);

  // The minifier parses: code that does not parse comes back as it was, with the warning.
  EXPECT_EQ(t.transform("var a = (", "jsmin.js", "", &host), "var a = (");
  ASSERT_EQ(host.boxes.size(), 3u);
  EXPECT_EQ(host.boxes[2].text, "Warning: jsmin obfuscation failed, most likely due to a syntax error in your code.");
}

TEST_F(TranslatorTest, AnswersThatAreNotJson) {
  auto s = stub();
  {
    // The translation comes back; the formatter's broken answer leaves it raw.
    LogCapture logs;
    EXPECT_EQ(s.translate("anything"), "x   =   1;");
    EXPECT_TRUE(logs.Contains("Translate.prettier failed"));
  }
  EXPECT_THROW(s.eslint("x"), Error);
  Json p = s.prettier("var  a");
  EXPECT_EQ(p["code"], "var  a");
  EXPECT_EQ(p["error"], Json::object());
  FakeHost host;
  EXPECT_EQ(s.transform("var a;", "jsmin.js", "", &host), "var a;");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Warning: jsmin obfuscation failed, most likely due to a syntax error in your code.");
  EXPECT_EQ(s.transform("var a;", "javascript-obfuscator-low", "", &host), "var a;");
  EXPECT_EQ(host.boxes.size(), 2u);
}

TEST(TranslatorConnection, KeptBetweenRequestsAndRenewedWhenTheServiceClosesIt) {
  NodeServer counting({"-e", COUNTING_STUB});
  Translator t(counting.port);
  // A translation and its formatting, twice: one connection.
  EXPECT_EQ(t.translate("a = 1"), "1");
  EXPECT_EQ(t.translate("b = 2"), "1");
  EXPECT_EQ(t.check_syntax("c = 3", 0), "");
  // The service closed the connection after the lint: the next request
  // opens a new one instead of failing.
  EXPECT_EQ(t.translate("d = 4"), "2");
  EXPECT_EQ(t.translate("e = 5"), "2");
  // A service that has gone is an error at once, not a wait on the kept connection.
  counting.process->Terminate();
  EXPECT_THROW(t.translate("f = 6"), HttpError);
}

TEST_F(TranslatorTest, ServiceNotReachable) {
  Translator t(RefusedPort());
  EXPECT_THROW(t.translate("x = 1"), HttpError);
  EXPECT_THROW(t.check_syntax("x = 1", 0), HttpError);
  EXPECT_THROW(t.eslint("x"), HttpError);
  EXPECT_EQ(t.prettier("a")["code"], "a");
  FakeHost host;
  EXPECT_EQ(t.transform("var a;", "jsmin.js", "", &host), "var a;");
  EXPECT_EQ(host.boxes.size(), 1u);
}

}  // namespace
}  // namespace kestrel

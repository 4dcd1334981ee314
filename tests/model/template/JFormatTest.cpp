/*
 * Runs templates through JFormatter and compares the text, or a part of the error, with what is
 * expected. Most checks are table rows: Run builds the variables of a row with Vars, formats its
 * template and takes the success or the error path by the row's error field. FakeObject stands for
 * a project object, so that member lookups, parents and children can be tested and counted. The
 * tests after the tables cover logging, include depth, the work limit, variable layers, lazy
 * reading and use from several threads.
 */
#include "model/template/JFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace kestrel {
namespace {

using Json = TemplateValue::Json;

// A project object as the object model will pass it: members looked up by
// name, the parent behind a weak link.
class FakeObject : public TemplateObject, public std::enable_shared_from_this<FakeObject> {
 public:
  // The id is also stored among the values, so that a template can read it by name like any other
  // member.
  FakeObject(std::string id, Json values) : id_(std::move(id)), values_(std::move(values)) { values_["id"] = id_; }
  // Ownership runs from parent to child only; a shared pointer in both directions would keep both
  // objects alive for ever. The parent must itself be held by a shared_ptr, or weak_from_this
  // gives an empty link and the child appears to have no parent.
  void Append(const std::shared_ptr<FakeObject>& child) {
    child->parent_ = weak_from_this();
    children_.push_back(child);
  }
  // There are two kinds of "nothing" here. An unknown name gives nullopt, which the formatter
  // reports as an error, as for {form.nope}; an object without a parent gives a default
  // TemplateValue, so _parent still counts as a known member.
  std::optional<TemplateValue> TemplateMember(std::string_view name) const override {
    // Counted before the name is looked at, so failed lookups count too. The lazy reading test
    // relies on this to show that an object was not asked for anything.
    ++lookups;
    if (name == "_parent") {
      if (auto p = parent_.lock()) return TemplateValue(p);
      return TemplateValue();
    }
    if (name == "children") {
      // The list is built anew for each lookup, with the children in the order they were appended.
      TemplateValue::List list(children_.begin(), children_.end());
      return TemplateValue(std::move(list));
    }
    auto f = values_.find(std::string(name));
    if (f == values_.end()) return std::nullopt;
    return TemplateValue(*f);
  }
  // This text is what {form} writes: "<object Form1>".
  std::string TemplateText() const override { return "<object " + id_ + ">"; }
  // Mutable because TemplateMember is const. It is a plain int, so one object must not be read
  // from several threads at once.
  mutable int lookups = 0;

 private:
  std::string id_;
  Json values_;
  std::weak_ptr<FakeObject> parent_;
  std::vector<std::shared_ptr<FakeObject>> children_;
};

// An empty error field marks a row that must succeed, and expected is then compared in full, even
// when it is empty. With an error given, expected is ignored and the error text only has to
// contain that part.
struct Case {
  std::string tmpl;
  std::string vars;      // JSON map of plain variables
  std::string expected;  // the text, when error is empty
  std::string error;     // a part of the error text
};

class JFormatTable : public ::testing::Test {
 protected:
  // The test framework makes a new fixture for each test, so the tables do not share objects. The
  // title holds angle brackets to show that a plain field is written without escaping.
  void SetUp() override {
    form_ = std::make_shared<FakeObject>("Form1", Json{{"title", "<T>"}, {"width", 320}});
    button_ = std::make_shared<FakeObject>("Button1", Json{{"text", "it's"}});
    form_->Append(button_);
  }
  // Empty text means no plain variables. The two objects are set after the row's own names, so a
  // row should not use "form" or "btn" for a variable of its own.
  TemplateVars Vars(const std::string& json) const {
    TemplateVars vars;
    vars.SetAll(json.empty() ? Json::object() : Json::parse(json));
    vars.Set("form", form_).Set("btn", button_);
    return vars;
  }
  void Run(const std::vector<Case>& cases) const {
    // One formatter serves all rows, so anything it kept from one call would show up in a later
    // row.
    const JFormatter jf;
    for (const auto& c : cases) {
      // The trace names the row in the failure message; the line reported is the same for every
      // row.
      SCOPED_TRACE("template: " + c.tmpl + "  vars: " + c.vars);
      const TemplateVars vars = Vars(c.vars);
      if (c.error.empty()) {
        try {
          EXPECT_EQ(jf.format(c.tmpl, vars), c.expected);
        } catch (const TemplateError& e) {
          ADD_FAILURE() << "unexpected error: " << e.what();
        }
      } else {
        try {
          const std::string out = jf.format(c.tmpl, vars);
          // ADD_FAILURE notes the failure and goes on, so one bad row does not hide the rest. Only
          // TemplateError is caught: another exception leaves Run and ends the table.
          ADD_FAILURE() << "expected an error with \"" << c.error << "\", got \"" << out << "\"";
        } catch (const TemplateError& e) {
          EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
      }
    }
  }
  std::shared_ptr<FakeObject> form_, button_;
};

TEST_F(JFormatTable, BracesAndBlocks) {
  // The list block puts the key in place of "$" before the if inside it is decided. With m = {"a":
  // 1, "b": 2, "c": 3}, the condition m['$'] > 1 becomes m['a'] > 1, then m['b'] > 1 and m['c'] >
  // 1, which leaves "b c ". The key is the index for a list or a text and the name for a map, in
  // stored order. In nested lists "$" belongs to the innermost one, so two rounds over two items
  // give 01|01|. Keys are inserted as plain text: a key "{a}" is not read as a field.
  Run({
      // Doubled braces are literal text in every pass, also round keywords.
      {"{{list items}}x{{/list}}", "", "{list items}x{/list}", ""},
      {"{if True}{{x}}{/if} {{eval 1}}", "", "{x} {eval 1}", ""},
      {"a}}b{{", "", "a}b{", ""},
      // List blocks.
      {"[{list items}x{/list}]", R"({"items": []})", "[]", ""},
      {"[{list m}x{/list}]", R"({"m": {}})", "[]", ""},
      {"{list m}{$}={m[$]};{/list}", R"({"m": {"b": 1, "a": 2}})", "b=1;a=2;", ""},
      {"{list t}{$}: {t[$]!h}\n{/list}", R"({"t": ["<a>", "b&c"]})", "0: &lt;a&gt;\n1: b&amp;c\n", ""},
      {"{list s}{s[$]}.{/list}", R"({"s": "hé!"})", "h.é.!.", ""},
      {"{list a}{list b}{$}{/list}|{/list}", R"({"a": [1, 2], "b": ["x", "y"]})", "01|01|", ""},
      {"{list a}[{$}:{list b}{b[$]}{/list}]{/list}", R"({"a": [1, 2], "b": ["x", "y"]})", "[0:xy][1:xy]", ""},
      // "$" in a spec stays; a conversion or spec on the key field is dropped.
      {"{list a}{a[$]:$>3}{/list}", R"({"a": [1, 2]})", "$$1$$2", ""},
      {"{list m}{$!h:>5}{/list}", R"({"m": {"<": 1}})", "<", ""},
      {"{list m}{$};{/list}", R"({"m": {"{a}": 1}})", "{a};", ""},
      {"{list m}{if m['$'] > 1}{$} {/if}{/list}", R"({"m": {"a": 1, "b": 2, "c": 3}})", "b c ", ""},
      {"{list n}x{/list}", R"({"n": 5})", "", "no length"},
      {"{list nope}x{/list}", "", "", "nope"},
      {"{list btn}x{/list}", "", "", "no length"},
      {"{list form.children}{form.children[$].id}{/list}", "", "Button1", ""},
      // A list block in a false if block is still expanded; an eval is not computed.
      {"{if False}{list missing}x{/list}{/if}ok", "", "", "missing"},
      {"{if False}{eval 1/0}{/if}ok", "", "ok", ""},
      // A false if block on a line of its own leaves no empty line.
      {"a\n{if False}\nx\n{/if}\nb", "", "a\nb", ""},
      {"a\n{if True}\nx\n{/if}\nb", "", "a\n\nx\n\nb", ""},
      {"{if 1}a{if 0}b{/if}c{/if}", "", "ac", ""},
      {"{if 0}a{if 1}b{/if}c{/if}d", "", "d", ""},
      {"{if a <> 'x'}ne{/if}{if a == 'x'}eq{/if}", R"({"a": "y"})", "ne", ""},
      {"{if t == 'a:b'}yes{/if}", R"({"t": "a:b"})", "yes", ""},
      {"{if t == '<>'}text{/if}{if t <> '<>'}ne{/if}", R"({"t": "<>"})", "text", ""},
      {"{if form.width >= 320 and btn._parent.id == 'Form1'}ok{/if}", "", "ok", ""},
      // An eval writes braces of its value as they are.
      {"{eval s}", R"({"s": "{x}}"})", "{x}}", ""},
      {"{eval 'x:' + t}", R"({"t": "a:b"})", "x:a:b", ""},
      {"{eval nope}", "", "", "nope"},
      // A closing field that closes nothing ends the pass; an open block runs to the end.
      {"a{/if}b{c}", "", "a", ""},
      {"a{/if}b{c", "", "", "end of template"},  // the list pass reads all of it
      {"a{/list}b}", "", "a", ""},
      {"a{if True}b", "", "ab", ""},
      {"x{if False}y", "", "x", ""},
      {"a{list l}{$}", R"({"l": [7, 8]})", "a01", ""},
      // Keyword, then exactly one blank.
      {"{iffy}", R"({"iffy": 3})", "3", ""},
      {"{ if x}", "", "", "' if x'"},
      {"{if a != b}x{/if}", "", "", "conversion"},
  });
}

TEST_F(JFormatTable, FieldsAndConversions) {
  // Some rows use R"j( as the delimiter because their JSON holds a bracket followed by a quote, as
  // in alert(1)", which would end a plain R"( string too early. An index of digits is a number,
  // not a name, so {m[0]} does not find the key "0". The units for !p are matched by case: "auto"
  // stays, while "AUTO" becomes AUTOpx. With !i the value is itself formatted with the same
  // variables: y = 2 and z = "<" turn "{y}-{z!h}{if y > 1} big{/if}" into "2-&lt; big".
  Run({
      {"{a}-{_b}", R"({"a": 1, "_b": "x"})", "1-x", ""},
      {"{missing}", "", "", "'missing'"},
      {"{}", "", "", "positional"},
      {"{0}", "", "", "positional"},
      {"{form.title} {btn._parent.id} {form.children[0].id}", "", "<T> Form1 Button1", ""},
      {"{form}", "", "<object Form1>", ""},
      {"{form.nope}", "", "", "'nope'"},
      {"{a.b}", R"({"a": "x"})", "", "no member"},
      {"{l[1]}{m[key]}{s[1]}", R"({"l": [1, 2], "m": {"key": "v"}, "s": "ab"})", "2vb", ""},
      {"{m[0]}", R"({"m": {"0": 1}})", "", "Missing key 0"},
      {"{l[2]}", R"({"l": [1, 2]})", "", "out of range"},
      {"{l[x]}", R"({"l": [1, 2]})", "", "whole numbers"},
      {"{l[0]x}", R"({"l": [1]})", "", "may follow"},
      // Text forms of the value kinds.
      {"{n} {f} {g} {h} {t} {u} {z}", R"({"n": -3, "f": 1.0, "g": 0.1, "h": 1e20, "t": true, "u": false, "z": null})",
       "-3 1.0 0.1 1e+20 True False None", ""},
      {"{l} {m}", R"({"l": [1, "a", null], "m": {"k": "it's"}})", R"([1, 'a', None] {'k': "it's"})", ""},
      // Conversions.
      {"{s!h}|{s!b}", R"({"s": "<a href=\"x\">'&'"})",
       "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;|&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;", ""},
      {"{a!p} {b!p} {c!p} {d!p} {e!p} {f!p} {g!p} {h!p} {i!p} {j!p} {k!p}",
       R"j({"a": 12, "b": "50%", "c": "auto", "d": "10em", "e": "10", "f": "", "g": "calc(1px + 2em)",
           "h": "3rem", "i": "AUTO", "j": 1.5, "k": "2vmax"})j",
       "12px 50% auto 10em 10px px calc(1px + 2em) 3rem AUTOpx 1.5px 2vmax", ""},
      {"{a!j}|{b!j}|{c!j}|{d!j}|{e!j}", R"({"a": "x\ny", "b": "it's", "c": "\"\\", "d": "é\u007f", "e": "😀"})",
       R"(x\u000Ay|it\'s|\"\\|\u00E9\u007F|\uD83D\uDE00)", ""},
      // Inside a script block no value may end it or open a comment; line separators stay escaped.
      {"{a!j}|{b!j}", R"({"a": "Tags like </script> explained", "b": "<!-- \u2028"})",
       R"(Tags like \u003C\/script\u003E explained|\u003C!-- \u2028)", ""},
      // A length holds no quote or angle bracket that could end the attribute or style block.
      {"{a!p}|{b!p}|{c!p}", R"({"a": "10px' onmouseover='x", "b": "1em</style>", "c": "1\n2\rpx"})",
       "10px onmouseover=xpx|1em/stylepx|12px", ""},
      {"{s!g}", R"({"s": "a\nb\r\nc"})", "a b\r c", ""},
      // A JavaScript number: numbers and numeric texts as they stand, anything else NaN.
      {"{a!n} {b!n} {c!n} {d!n} {e!n} {f!n} {g!n} {h!n} {i!n}",
       R"j({"a": 3, "b": -1.5, "c": " 2 ", "d": "1e3", "e": "", "f": "0;alert(1)", "g": true, "h": "javascript:x()", "i": "."})j",
       "3 -1.5 2 1e3 NaN NaN NaN NaN NaN", ""},
      // A JavaScript name: what cannot stand in one becomes "_".
      {"{a!v}|{b!v}|{c!v}|{d!v}", R"({"a": "Button_1$", "b": "x');alert(1)//", "c": "1st", "d": "é"})",
       "Button_1$|x___alert_1___|_1st|_", ""},
      // A URL for an attribute: escaped, and a scheme that runs script loads nothing.
      {"{a!u}|{b!u}|{c!u}|{d!u}|{e!u}|{f!u}|{g!u}",
       R"j({"a": "images/a b.png", "b": "https://x.example/?a=1&b='2'", "c": " JavaScript:alert(1)",
           "d": "java\tscript:alert(1)", "e": "data:text/html,<script>", "f": "data:image/png;base64,AA", "g": "a:b/c"})j",
       "images/a b.png|https://x.example/?a=1&amp;b=&apos;2&apos;|about:blank|about:blank|about:blank|"
       "data:image/png;base64,AA|a:b/c",
       ""},
      {"{s!s:>4}|{s!r}|{e!r}|{e!a}", R"({"s": 1, "e": "é'"})", R"(   1|1|"é'"|"\xe9'")", ""},
      {"{x!i}", R"({"x": "{y}-{z!h}{if y > 1} big{/if}", "y": 2, "z": "<"})", "2-&lt; big", ""},
      {"{x!z}", R"({"x": 1})", "", "Unknown conversion specifier z"},
      {"{x!hh}", R"({"x": 1})", "", "after the conversion letter"},
      {"{x!}", R"({"x": 1})", "", "Missing conversion letter"},
      // Malformed templates.
      {"a{b", "", "", "end of template"},
      {"a}b", "", "", "Single '}'"},
      {"a{", "", "", "Single '{'"},
      {"{a[}", R"({"a": 1})", "", "end of template"},
      {"{a{b}}", "", "", "Unexpected '{'"},
      {"{a:{b}", R"({"a": 1, "b": 2})", "", "Unmatched '{'"},
  });
}

TEST_F(JFormatTable, FormatSpecs) {
  // Width counts the sign and the separators: -3 with 05d gives -0003. Zero filling never starts
  // with a comma: 1234 with 08, would be ",001,234" at eight characters, so one more zero makes it
  // 0,001,234. An explicit alignment fills outside the sign, so -12 with >05 gives 00-12. Ties
  // round to the even digit, so 2.5 with .0f gives 2. Fields inside a spec are filled in first:
  // with w = 4 and fill = ".", {n:{fill}>{w}} acts as {n:.>4} and gives ..12. Only one such level
  // is allowed.
  Run({
      {"[{n:>5}][{n:<4}][{n:^5}][{n:*^6}]", R"({"n": 12})", "[   12][12  ][ 12  ][**12**]", ""},
      {"[{n:05d}][{n:+}][{n: }][{n:=+6}]", R"({"n": -3})", "[-0003][-3][-3][-    3]", ""},
      {"[{n:+}][{n: 4}][{n:,}][{n:_}][{n:010,}][{n:08,}]", R"({"n": 1234567})",
       "[+1234567][ 1234567][1,234,567][1_234_567][01,234,567][1,234,567]", ""},
      {"[{n:08,}][{n:x}][{n:#X}][{n:#010x}][{n:b}][{n:o}][{n:_b}]", R"({"n": 1234})",
       "[0,001,234][4d2][0X4D2][0x000004d2][10011010010][2322][100_1101_0010]", ""},
      {"[{n:c}][{n:e}][{n:.1f}][{n:%}]", R"({"n": 65})", "[A][6.500000e+01][65.0][6500.000000%]", ""},
      {"[{f:.2f}][{f:8.3f}][{f:e}][{f:.3}][{f:g}][{f:010}][{f:,.1f}]", R"({"f": 3.14159})",
       "[3.14][   3.142][3.141590e+00][3.14][3.14159][0003.14159][3.1]", ""},
      {"[{f:.3}][{g:.3}][{h:,.2f}][{h:012,.1f}][{p:.1%}][{z:.0f}][{z:#.0f}]",
       R"({"f": 100.0, "g": 1.0, "h": 1234567.891, "p": 0.256, "z": 2.5})",
       "[1e+02][1.0][1,234,567.89][01,234,567.9][25.6%][2][2.]", ""},
      {"[{s:>5}][{s:.2}][{s:*^7}][{s:05}][{s:x<05}][{u:>3}]", R"({"s": "abc", "u": "é"})",
       "[  abc][ab][**abc**][abc00][abcxx][  é]", ""},
      {"[{n:<05}][{m:>05}][{m:x<05}]", R"({"n": 12, "m": -12})", "[12000][00-12][-12xx]", ""},
      {"[{t:>3}][{t:d}][{t}]", R"({"t": true})", "[  1][1][True]", ""},
      {"{n:{w}}|{n:>{w}}|{n:{fill}>{w}}", R"({"n": 12, "w": 4, "fill": "."})", "  12|  12|..12", ""},
      {"{n:{w:{x}}}", R"({"n": 12, "w": 4, "x": ""})", "", "recursion"},
      {"{s:d}", R"({"s": "abc"})", "", "Unknown format code 'd'"},
      {"{s:+}", R"({"s": "abc"})", "", "Sign not allowed"},
      {"{s:=5}", R"({"s": "abc"})", "", "'=' alignment"},
      {"{n:.2}", R"({"n": 12})", "", "Precision not allowed"},
      {"{n:,x}", R"({"n": 12})", "", "Cannot specify ','"},
      {"{f:d}", R"({"f": 1.5})", "", "Unknown format code 'd'"},
      {"{n:5q}", R"({"n": 1})", "", "Unknown format code 'q'"},
      {"{n:5qq}", R"({"n": 1})", "", "Invalid format specifier"},
      {"{n:.}", R"({"n": 1})", "", "missing precision"},
      {"{l:>9}", R"({"l": [1]})", "", "does not fit a list"},
      {"{z:>9}", R"({"z": null})", "", "does not fit a null"},
      {"{form:>9}", "", "", "does not fit a project object"},
  });
}

TEST_F(JFormatTable, Expressions) {
  // One set of variables serves every row of this table; the name "nope" is left out on purpose,
  // for the rows about short-circuiting.
  const std::string vars = R"({"l": [1, 2, 3], "m": {"k": "v"}, "s": "héllo", "x": "text", "e": "", "z": 0})";
  // A remainder takes the sign of the divisor: -7 % 3 is -7 + 9 = 2, and 7 % -3 is 7 - 9 = -2.
  // Division always gives a fraction, so 6 / 3 is 2.0. "and" and "or" return one of their operands
  // and leave the other side alone once the result is settled: "e and nope" gives the empty text
  // of e, and "1 or nope" gives 1, although nope is not defined. A truth value is not a number for
  // == or +, yet int(True) is 1.
  std::vector<Case> cases = {
      {"{eval 1 + 2 * 3}|{eval (1 + 2) * 3}|{eval 7 / 2}|{eval 6 / 3}|{eval 2 - -3}", "", "7|9|3.5|2.0|5", ""},
      {"{eval 7 % 3}|{eval -7 % 3}|{eval 7 % -3}|{eval 7.5 % 2}|{eval -0.5 % 1}", "", "1|2|-2|1.5|0.5", ""},
      {"{eval 0.1 + 0.2}|{eval 1.5 + 1}|{eval .5}|{eval -l[0]}", "", "0.30000000000000004|2.5|0.5|-1", ""},
      {"{eval 'a' + \"b\"}|{eval l + [4]}|{eval [1, 'a', [True]]}|{eval []}", "", "ab|[1, 2, 3, 4]|[1, 'a', [True]]|[]",
       ""},
      {"{eval 'it\\'s'}|{eval \"a\\\\b\"}", "", "it's|a\\b", ""},
      {"{eval len(s)}|{eval len(l)}|{eval len(m)}|{eval s[1]}|{eval s[-1]}|{eval l[-1]}|{eval m['k']}", "",
       "5|3|1|é|o|3|v", ""},
      {"{eval str(1.5) + str(l[0])}|{eval int(' -12 ')}|{eval int(2.9)}|{eval int(-2.9)}|{eval int(True)}", "",
       "1.51|-12|2|-2|1", ""},
      {"{eval float('2.5')}|{eval float(3)}|{eval float(' -.5 ')}|{eval int('+7')}", "", "2.5|3.0|-0.5|7", ""},
      {"{eval 1 == 1.0}|{eval True == 1}|{eval '1' == 1}|{eval [1, 2] == [1, 2.0]}|{eval m == m}", "",
       "True|False|False|True|True", ""},
      {"{eval 'b' > 'a'}|{eval 'B' < 'a'}|{eval 2 >= 2.0}|{eval 1 <> 1}|{eval 1 <> 2}", "", "True|True|True|False|True",
       ""},
      {"{eval 'llo' in s}|{eval 2 in l}|{eval 'k' in m}|{eval 'v' in m}|{eval 3 not in l}|{eval 1 in m}", "",
       "True|True|True|False|False|False", ""},
      {"{eval not z}|{eval not 'a'}|{eval z or 'y'}|{eval e and nope}|{eval 1 or nope}|{eval 0 and 1 or 2}", "",
       "True|False|y||1|2", ""},
      {"{eval not l and m}|{eval [] or {eval_is_not_nested}}", "", "", "Unexpected '{'"},
      {"{eval btn.text}|{eval btn._parent.children[0].id}|{eval btn._parent == form}|{eval form.children}", "",
       "it's|Button1|True|[<object Button1>]", ""},
      {"{eval (((((((((((1)))))))))))}", "", "1", ""},
      // Failures of the expression.
      {"{eval 1 / 0}", "", "", "division by zero"},
      {"{eval 1 % 0}", "", "", "division by zero"},
      {"{eval 'a' * 2}", "", "", "unsupported operand"},
      {"{eval 'a' - 'a'}", "", "", "unsupported operand"},
      {"{eval True + 1}", "", "", "unsupported operand"},
      {"{eval 1 < 'a'}", "", "", "cannot order"},
      {"{eval [1] < [2]}", "", "", "cannot order"},
      {"{eval 1 < 2 < 3}", "", "", "do not chain"},
      {"{eval 1 in 2}", "", "", "'in' needs"},
      {"{eval 9223372036854775807 + 1}", "", "", "too large"},
      {"{eval 99999999999999999999}", "", "", "too large"},
      {"{eval int('1.5')}", "", "", "invalid whole number"},
      {"{eval float('1e5')}", "", "", "invalid decimal number"},
      {"{eval float(True)}", "", "", "cannot make a fraction"},
      {"{eval len(1)}", "", "", "no length"},
      {"{eval len(1, 2)}", "", "", "exactly one argument"},
      {"{eval foo(1)}", "", "", "not a built-in function"},
      {"{eval (l)(1)}", "", "", "only the built-in functions"},
      {"{eval l[3]}", "", "", "out of range"},
      {"{eval l['a']}", "", "", "whole numbers"},
      {"{eval m['q']}", "", "", "missing key 'q'"},
      {"{eval x.y}", "", "", "no member 'y'"},
      {"{eval btn.nope}", "", "", "no member 'nope'"},
      {"{eval 1 +}", "", "", "end of the expression"},
      {"{eval 1 2}", "", "", "unexpected '2'"},
      {"{eval 'open}", "", "", "unterminated"},
      {"{eval 1 ; 2}", "", "", "unexpected character ';'"},
      {"{eval  }", "", "", "empty expression"},
      {"{eval " + std::string(500, '(') + "1" + std::string(500, ')') + "}", "", "", "nested too deeply"},
      {"{eval " + std::string(500, '-') + "1}", "", "", "nested too deeply"},
  };
  // The loop needs a reference; with copies the rows would keep empty variables and names such as
  // l would be undefined.
  for (auto& c : cases) c.vars = vars;
  Run(cases);
}

TEST(JFormat, FailingIfLogsThreeErrorLinesAndCountsAsFalse) {
  // The capture must exist before format runs, or the lines logged there are missed.
  test::LogCapture capture;
  TemplateVars vars;
  vars.Set("n", 1);
  // The failed condition removes the block just as a false one does, together with its line, so no
  // empty line stays between a and b.
  EXPECT_EQ(JFormatter().format("a\n{if nope <> n}\nx\n{/if}\nb", vars), "a\nb");
  std::vector<std::string> errors;
  // Only the message is kept. The marker " - ERROR - " is 11 characters long, so the message
  // starts 11 after its position and ends at the last character that is not a line feed.
  for (const auto& line : capture.lines())
    if (line.find(" - JFormat - ERROR - ") != std::string::npos)
      errors.push_back(
          line.substr(line.find(" - ERROR - ") + 11, line.find_last_not_of('\n') + 1 - line.find(" - ERROR - ") - 11));
  // ASSERT stops the test here when the count is wrong, so the indexes below stay within the
  // vector.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "TOOLBOX/PROJECT BUG! FIX ME!");
  EXPECT_EQ(errors[1], "nope <> n");
  EXPECT_NE(errors[2].find("name 'nope' is not defined"), std::string::npos) << errors[2];
}

TEST(JFormat, SelfIncludingTemplateStopsAtTheDepthLimit) {
  test::LogCapture capture;
  TemplateVars vars;
  // Each expansion of x meets {x!i} again, so only the depth limit can end it.
  vars.Set("x", "<{x!i}>");
  try {
    JFormatter().format("{x!i}", vars);
    FAIL() << "no error";
  } catch (const TemplateError& e) {
    EXPECT_NE(std::string(e.what()).find("nested deeper than"), std::string::npos) << e.what();
  }
  // The error is logged as well as thrown.
  EXPECT_TRUE(capture.Contains("nested deeper than"));

  // Exactly at the limit still expands.
  std::string inner = "end";
  // Builds a chain in which each variable includes the next and the last holds "end". With a limit
  // of 3, v0 would be {v1!i}, v1 would be {v2!i} and v2 would be "end": counting the {v0!i} of the
  // template itself, that makes exactly three includes.
  for (int i = 0; i < JFormatter::MAX_INCLUDE_DEPTH; ++i) {
    vars.Set("v" + std::to_string(i),
             i + 1 < JFormatter::MAX_INCLUDE_DEPTH ? "{v" + std::to_string(i + 1) + "!i}" : std::string("end"));
  }
  EXPECT_EQ(JFormatter().format("{v0!i}", vars), "end");
}

// Blocks are read once: the work of a call is a small multiple of its
// template and output, however blocks nest or stay open, and a template whose
// blocks multiply its output without end stops at the work limit.
TEST(JFormat, WorkGrowsLinearlyWithTheTemplate) {
  const JFormatter jf;
  TemplateVars vars;
  // The lengths matter: a list over s runs once and a list over id seven times, so nesting the
  // first keeps the output small while nesting the second multiplies it.
  vars.Set("s", "a").Set("id", "Button1").Set("l", Json::array({1}));
  struct Shape {
    std::string unit;
    std::string close;  // appended as often as the unit, empty for open blocks
  };
  const std::vector<Shape> shapes = {
      {"{list s}'", ""}, {"{list id!h}x'", ""}, {"{list l}{l[$]}", "{/list}"}, {"{if 1}x\n", ""},
      {"{if 0}x\n", ""}, {"{if 1}x", "{/if}"},  {"{list s}{if 1}{$}", ""},     {"{list id}", ""},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.unit);
    // Four times the template costs about four times the work (a cost growing
    // with its square would be sixteen times).
    size_t steps[2] = {0, 0};
    int k = 0;
    for (int n : {100, 400}) {
      std::string tmpl;
      for (int i = 0; i < n; ++i) tmpl += shape.unit;
      for (int i = 0; i < n; ++i) tmpl += shape.close;
      FormatWork work;
      // About 16.8 million steps, so that a shape which multiplies itself ends quickly.
      work.limit = 16 << 20;
      try {
        const std::string out = jf.format(tmpl, vars, work);
        // The bound counts the output too, since a list can rightly write more than its template
        // holds. For {if 1}x with {/if} and n = 100, the template has 1200 characters and the
        // output 100, so at most 15600 steps are allowed.
        EXPECT_LE(work.steps, 12 * (tmpl.size() + out.size())) << "n = " << n;
      } catch (const TemplateError& e) {
        // {list id} nested: the output (or the loop, for empty bodies) is 7 to the power n.
        ASSERT_NE(std::string(e.what()).find("steps"), std::string::npos) << e.what();
        // The count may pass the limit slightly before the formatter stops; twice the template
        // size is the allowance for that.
        EXPECT_LE(work.steps, work.limit + 2 * tmpl.size());
      }
      // Stored for both outcomes, because work keeps its count when format throws.
      steps[k++] = work.steps;
    }
    // Linear growth gives a factor of about four; five leaves room for fixed costs and still rules
    // out the sixteen of a square.
    EXPECT_LE(steps[1], 5 * steps[0]);
  }
}

TEST(JFormat, WorkLimitEndsAMultiplyingTemplate) {
  const JFormatter jf;
  TemplateVars vars;
  vars.Set("s", "Button1");
  std::string tmpl;
  for (int i = 0; i < 9; ++i) tmpl += "{list s}'";  // 7^9 copies of the innermost body
  FormatWork work;
  // 1048576 steps. Seven nested lists make 823543 copies and eight make 5764801, so nine are well
  // past the limit.
  work.limit = 1 << 20;
  EXPECT_THROW(jf.format(tmpl, vars, work), TemplateError);
  EXPECT_LE(work.steps, work.limit + 2 * tmpl.size());
  // The default limit ends it too, and a template in its bound is untouched.
  EXPECT_THROW(jf.format(tmpl, vars), TemplateError);
  FormatWork enough;
  // Seven rounds of seven, each writing a one-digit index from 0 to 6, give 49 characters.
  EXPECT_EQ(jf.format("{list s}{list s}{$}{/list}{/list}", vars, enough).size(), 49u);
}

TEST(JFormat, VariableLayersHideEarlierNames) {
  auto obj = std::make_shared<FakeObject>("Form1", Json{{"css", "own"}, {"_tarndir", "obj"}});
  TemplateVars vars;
  vars.Set("_childhtml", "<kids>").Set("_tarndir", "preset").Set("css", "preset");
  // The object hides names set before it and is hidden by names set after it. So css goes from
  // "preset" to "own" to "after", _tarndir ends as "obj", _childhtml shows through from the first
  // layer, and id comes from the object.
  vars.AddObject(obj);
  vars.Set("css", "after");
  EXPECT_EQ(JFormatter().format("{_childhtml}|{_tarndir}|{css}|{id}", vars), "<kids>|obj|after|Form1");
}

TEST(JFormat, ObjectsAreReadLazilyAndSharedFormatterIsStateless) {
  // A long chain of parents: only the members a template names are read.
  std::vector<std::shared_ptr<FakeObject>> chain;
  chain.push_back(std::make_shared<FakeObject>("Root", Json::object()));
  for (int i = 1; i < 200; ++i) {
    chain.push_back(std::make_shared<FakeObject>("O" + std::to_string(i), Json::object()));
    chain[i - 1]->Append(chain[i]);
  }
  TemplateVars vars;
  // The last object is O199, so two steps up lead through O198 to O197.
  vars.AddObject(chain.back());
  const JFormatter jf;
  EXPECT_EQ(jf.format("{_parent._parent.id}", vars), "O197");
  // Root is far above the objects named, so any lookup on it would mean that the whole chain had
  // been walked.
  EXPECT_EQ(chain.front()->lookups, 0);

  std::vector<std::thread> threads;
  // Sized before the threads start, so the vector never moves its elements, and each thread writes
  // only the one at its own index.
  std::vector<std::string> results(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each thread has its own variables; the formatter is the only template object they share.
      TemplateVars own;
      own.Set("n", t);
      // The list has two items, so thread 3 writes "33". Setting l again in each round replaces
      // the earlier value.
      for (int k = 0; k < 200; ++k) results[t] = jf.format("{list l}{n}{/list}", own.Set("l", Json::array({1, 2})));
    });
  // All threads must be joined before results is read below, and before the variables they refer
  // to go out of scope.
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(results[t], std::to_string(t) + std::to_string(t));
}

}  // namespace
}  // namespace kestrel

// The BASIC translator: programs are translated and run, and what they do is
// compared, never the JavaScript text.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const { translate, run } = require("./support");

const plain = (v) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));

// [name, BASIC, expected globals after the run (and messages under "out")]
const PROGRAMS = [
  ["arithmetic and concatenation",
    'Dim a, b, c, d, e\na = 7 \\ 2 : b = 7 Mod 3\nc = 2 ^ 10 : d = "a" & 1 & 2 + 3\ne = -2 ^ 2',
    { a: 3, b: 1, c: 1024, d: "a15", e: -4 }],
  ["comparison and logic",
    "r1 = (1 <> 2) And Not (3 = 4)\nr2 = True Xor True\nr3 = 5 > 3 Or False\nr4 = Not 1 = 2\nr5 = 2 >= 2 And 1 <= 0",
    { r1: true, r2: false, r3: true, r4: true, r5: false }],
  ["strings with doubled quotes, comments and Rem",
    's = "He said ""hi""" \' a comment\nRem another "comment"\nt = "it\'s" : u = "//not a comment"',
    { s: 'He said "hi"', t: "it's", u: "//not a comment" }],
  ["line continuation",
    "x = 1 + _\n    2 + _\n    3\ny = \"a\" & _\n\"b\"",
    { x: 6, y: "ab" }],
  ["a function returns through its name, also recursively",
    "Function Fact(n)\n  If n <= 1 Then\n    Fact = 1\n  Else\n    Fact = n * Fact(n - 1)\n  End If\nEnd Function\nr = Fact(5)",
    { r: 120 }],
  ["the function's name read inside it is its value so far",
    "Function Acc(n)\n  Acc = 1\n  Acc = Acc + n\nEnd Function\nr = Acc(4)",
    { r: 5 }],
  ["subs called with Call, with and without parentheses",
    "Sub Add(a, b)\n  total = total + a + b\nEnd Sub\ntotal = 0\nCall Add(1, 2)\nAdd 3, 4\nAdd(5, 6)\nAdd (1) + 1, 2",
    { total: 25 }],
  ["a sub without arguments, called by its name alone",
    "Sub Bump\n  n = n + 1\nEnd Sub\nn = 0\nBump\nCall Bump\nBump()",
    { n: 3 }],
  ["optional parameters take their defaults",
    "Function F(a, Optional b = 10)\n  F = a + b\nEnd Function\nr1 = F(1)\nr2 = F(1, 2)",
    { r1: 11, r2: 3 }],
  ["block If, ElseIf and Else",
    'Function Kind(n)\n  If n < 0 Then\n    Kind = "neg"\n  ElseIf n = 0 Then\n    Kind = "zero"\n  ElseIf n < 10 Then\n    Kind = "small"\n  Else\n    Kind = "big"\n  End If\nEnd Function\nr = Kind(-1) & Kind(0) & Kind(5) & Kind(50)',
    { r: "negzerosmallbig" }],
  ["one-line If with several statements and Else",
    "x = 2\nIf x > 1 Then y = 1: z = 2 Else y = 3: z = 4\nIf x > 5 Then w = 1 Else w = 9\nIf x = 2 Then v = 7",
    { y: 1, z: 2, w: 9, v: 7 }],
  ["For with and without Step, counting down",
    'Dim s\ns = ""\nFor i = 10 To 1 Step -3\n  s = s & i & ","\nNext i\nFor j = 1 To 3\n  s = s & j\nNext\nFor k = 0 To 1 Step 0.5: s = s & "." : Next',
    { s: "10,7,4,1,123..." }],
  ["a For loop with a Step held in a variable",
    "st = -2\nc = 0\nFor i = 6 To 1 Step st\n  c = c + 1\nNext",
    { c: 3 }],
  ["For Each over an array",
    "Dim items\nitems = Array(1, 2, 3, 4)\nsum = 0\nFor Each it In items\n  sum = sum + it\nNext",
    { sum: 10 }],
  ["Do loops with While and Until at either end",
    "a = 0\nDo While a < 5\n  a = a + 1\nLoop\nb = 0\nDo Until b >= 3\n  b = b + 1\nLoop\nc = 10\nDo\n  c = c + 1\nLoop While c < 5\nd = 0\nDo\n  d = d + 2\nLoop Until d > 6\ne = 0\nDo Until True\n  e = 1\nLoop",
    { a: 5, b: 3, c: 11, d: 8, e: 0 }],
  ["While and Wend",
    "n = 1\nWhile n < 100\n  n = n * 3\nWend",
    { n: 243 }],
  ["Select Case with values, ranges, Is and Else",
    'Function Grade(n)\n  Select Case n\n    Case 1, 2\n      Grade = "low"\n    Case 3 To 5\n      Grade = "mid"\n    Case Is > 90, 42\n      Grade = "special"\n    Case Else\n      Grade = "other"\n  End Select\nEnd Function\nr = Grade(1) & Grade(2) & Grade(4) & Grade(95) & Grade(42) & Grade(7)',
    { r: "lowlowmidspecialspecialother" }],
  ["Select Case evaluates its expression once",
    "calls = 0\nFunction Next1()\n  calls = calls + 1\n  Next1 = calls\nEnd Function\nSelect Case Next1()\n  Case 5: r = \"five\"\n  Case 1: r = \"one\"\n  Case Else: r = \"else\"\nEnd Select",
    { r: "one", calls: 1 }],
  ["Exit For inside a Select Case leaves the loop, not only the Select",
    "last = 0\nFor i = 1 To 10\n  Select Case i\n    Case 4\n      Exit For\n  End Select\n  last = i\nNext",
    { last: 3 }],
  ["Exit Do from a nested For leaves the Do",
    "n = 0\nDo\n  For i = 1 To 3\n    n = n + 1\n    If n = 5 Then Exit Do\n  Next\nLoop",
    { n: 5 }],
  ["Exit Sub and Exit Function end early",
    "Sub S\n  hits = hits + 1\n  Exit Sub\n  hits = 100\nEnd Sub\nFunction F(x)\n  F = 1\n  If x Then Exit Function\n  F = 2\nEnd Function\nhits = 0\nS\nr1 = F(True)\nr2 = F(False)",
    { hits: 1, r1: 1, r2: 2 }],
  ["arrays: Dim bounds, element assignment and ReDim",
    "Dim a(3), b()\nFor i = 0 To UBound(a)\n  a(i) = i * i\nNext\nReDim b(1)\nb(1) = \"x\"\nn = UBound(a) + UBound(b)\nr = a(3)",
    { n: 4, r: 9 }],
  ["Const and typed Dim start with their value",
    'Const LIMIT = 5, NAME = "k"\nDim i As Integer, s As String, f As Boolean\nr = LIMIT & NAME & i & "[" & s & "]" & f',
    { r: "5k0[]False" }],
  ["hexadecimal and octal numbers",
    "a = &HFF : b = &O17 : c = 1.5E2",
    { a: 255, b: 15, c: 150 }],
  ["statements separated by colons",
    "a = 1: b = a + 1: c = b * 2",
    { a: 1, b: 2, c: 4 }],
  ["built-in functions in their table spelling",
    'r = mid("kestrel", 2, 3) & ucase("x") & LEN("abcd")\nmsgbox "hello"',
    { r: "estX4", out: ["hello"] }],
  ["identifiers take their declared spelling",
    "Dim Total, shown\ntotal = 5\nTOTAL = TOTAL + 1\nSub ShowIt()\n  shown = TOTAL\nEnd Sub\nshowit",
    { Total: 6, shown: 6 }],
  ["a JavaScript block passes through as written",
    "x = 1\nJavaScript\n  var y = [x, 2].map(function (v) { return v * 10; }); // kept\nEnd JavaScript\nz = y(1)",
    { x: 1, z: 20 }, { arrays: ["y"] }],
  // A write at the end of a chain of hand-ons reaches the first caller, the
  // chain declared from either end; a ByVal link stops it.
  ["a ByRef write travels back along a chain of procedures",
    chain(40, false) + "\nx = 0\nP1 x\ny = 0\nQ1 y",
    { x: 1, y: 1 }],
  ["a ByVal link in the chain keeps the caller's variable",
    chain(40, true) + "\nx = 0\nP1 x\ny = 0\nQ1 y",
    { x: 0, y: 0 }],
];

// P1 hands its parameter to P2 ... Pn, which assigns it (declared first to
// last); Q1 ... Qn the same, declared last to first.
function chain(n, byValLink) {
  const procs = (p, order) => order.map((i) => i === n
    ? `Sub ${p}${i}(v)\n  v = 1\nEnd Sub`
    : `Sub ${p}${i}(${byValLink && i === n >> 1 ? "ByVal " : ""}v)\n  ${p}${i + 1} v\nEnd Sub`);
  const up = Array.from({ length: n }, (_, i) => i + 1);
  return [...procs("P", up), ...procs("Q", [...up].reverse())].join("\n");
}

test("BASIC programs run as written", async (t) => {
  for (const [name, basic, expected, options] of PROGRAMS) {
    await t.test(name, () => {
      const ctx = run(basic, options || {});
      for (const [k, v] of Object.entries(expected)) {
        assert.deepStrictEqual(plain(ctx[k]), v, `${k} after:\n${ctx.js}`);
      }
    });
  }
});

test("name(x) indexes a known array, calls a known function, and lets the value decide otherwise", () => {
  const globals = { shared: [10, 20, 30], Twice: (x) => 2 * x, both: (x) => `called ${x}` };
  const basic = "r1 = shared(1)\nr2 = Twice(4)\nr3 = both(2)\nshared(0) = 5\nr4 = shared(0)";
  const ctx = run(basic, { arrays: ["shared", "both"], functions: ["both"] }, globals);
  assert.deepStrictEqual([ctx.r1, ctx.r2, ctx.r3, ctx.r4], [20, 8, "called 2", 5]);
  // Without being told, the value decides: an array is indexed, a function called.
  const told = run("r1 = shared(1)\nr2 = both(2)", {}, globals);
  assert.deepStrictEqual([told.r1, told.r2], [20, "called 2"]);
});

test("errors come back as texts with their line numbers", async (t) => {
  const CASES = [
    ["If without End If", "x = 1\nIf x Then\n  y = 2", [2]],
    ["Next without For", "x = 1\nNext", [2]],
    ["missing Then", "If x\nEnd If", [1]],
    ["unterminated string, later lines still read", 'x = 1\ny = "abc\nz = (1 +', [2, 3]],
    ["End Sub without Sub", "End Sub", [1]],
    ["Exit For outside a loop", "Exit For", [1]],
    ["Exit Sub inside a Function", "Function F()\n  Exit Sub\nEnd Function", [2]],
    ["JavaScript block never closed", "JavaScript\nvar a;", [1]],
    ["Loop with conditions at both ends", "Do While a\nLoop Until b", [2]],
    ["Const without value", "Const A", [1]],
    // A class's name is one no other module declaration may take, in any case.
    ["a variable named like a Class", "Class T\nEnd Class\nDim o, t", [3]],
    ["a Class named like a variable in a block", "If x Then\n  Dim t\nEnd If\nClass T\nEnd Class", [4]],
    ["a Class named like a Function", "Function G()\nEnd Function\nClass g\nEnd Class", [3]],
    ["two Classes of one name", "Class T\nEnd Class\nClass t\nEnd Class", [3]],
  ];
  for (const [name, basic, lines] of CASES) {
    await t.test(name, () => {
      const r = translate(basic);
      assert.ok(Array.isArray(r.error) && r.error.length, `expected errors for ${name}`);
      assert.deepStrictEqual(r.error.map((e) => Number(/^Line (\d+): ./.exec(e)[1])), lines, r.error.join(" | "));
      assert.strictEqual(r.output, "");
    });
  }
});

test("a single line alone may open or close a block", () => {
  for (const line of ["If x Then", "Else", "ElseIf y > 1 Then", "End If", "For i = 1 To 3", "Next", "Do While a",
    "Loop Until b", "Loop", "Select Case n", "Case 1 To 3", "Case Else", "End Select", "Sub S(a)", "End Sub",
    "Function F()", "End Function", "While x", "Wend", "Exit For", "Exit Function", "For i = 1 To n Step s", "Next j, i",
    "Throw", "Execute code", "WaitCursor True", "Chain url"]) {
    const r = translate(line, { fragment: true });
    assert.strictEqual(r.error, false, `${line}: ${r.error}`);
    assert.ok(r.output.trim(), line);
  }
  // The same lines are errors in a whole module.
  assert.ok(translate("End If").error);
});

test("Sql, Execute, WaitCursor and Chain take the statement forms", () => {
  const calls = [];
  const globals = { Sql: (...a) => calls.push(["Sql", ...a]), Done: () => {} };
  const ctx = run('Sql db, "CREATE TABLE t (a)"\nSql(db, Array("INSERT INTO t VALUES (1)"))\nCall Sql(db, "DROP TABLE t", GetRef("Done"))', {}, { ...globals, db: "db" });
  assert.deepStrictEqual(plain(calls), [["Sql", "db", "CREATE TABLE t (a)"], ["Sql", "db", ["INSERT INTO t VALUES (1)"]], ["Sql", "db", "DROP TABLE t", null]]);
  for (const [basic, call] of [["Execute \"x = 1\"", "Tarn.execute("], ["Execute(code)", "Tarn.execute("], ["WaitCursor False", "Tarn.waitCursor("],
    ["Chain \"b.html\"", "Tarn.chain("]]) {
    const r = translate(basic);
    assert.strictEqual(r.error, false, basic);
    assert.ok(r.output.startsWith(call), `${basic}: ${r.output}`);
  }
});

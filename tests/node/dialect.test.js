// The rest of the BASIC dialect: classes, With, error handling, Async,
// runtime operators, arrays of the runtime and event handlers. Programs are
// run; their effects are compared.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const { translate, run } = require("./support");

const plain = (v) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));

const COUNTER = `Class Counter
  Public Count
  Private mName
  Private Sub Class_Initialize()
    Count = 10
    mName = "c"
  End Sub
  Sub Add(n)
    Count = Count + n
  End Sub
  Function Twice()
    Twice = Count * 2
  End Function
  Property Get Name()
    Name = UCase(mName)
  End Property
  Property Let Name(v)
    mName = v
  End Property
  Sub AddTwice(n)
    Add n
    Me.Add n
  End Sub
End Class
`;

function thrower() {
  return { Boom: () => { throw new Error("boom"); } };
}

// [name, BASIC, expected globals, extra globals]
const PROGRAMS = [
  ["a Class with fields, methods, properties and its initializer",
    COUNTER + 'Dim c\nSet c = New Counter\nc.Add 5\nc.AddTwice 1\nt = c.Twice()\nc.Name = "zed"\nn = c.Name\ntotal = c.Count\nd = (New Counter).Count',
    { total: 17, t: 34, n: "ZED", d: 10 }],
  ["Dim As New makes the object",
    COUNTER + "Dim k As New Counter\nr = k.Count",
    { r: 10 }],
  ["With and its leading-point members, nested",
    COUNTER + "Set o = New Counter\nSet p = New Counter\nWith o\n  .Add 3\n  With p\n    .Add 100\n  End With\n  x = .Count\n  .Name = \"w\"\nEnd With\ny = p.Count\nz = o.Name",
    { x: 13, y: 110, z: "W" }],
  ["ReDim Preserve keeps elements, ReDim alone does not",
    "Dim a()\nReDim a(2)\na(0) = 1 : a(2) = 3\nReDim Preserve a(4)\na(4) = 5\nr = a(0) + a(2) + a(4)\nu = UBound(a)\nReDim a(1)\nv = IsEmpty(a(0))",
    { r: 9, u: 4, v: true }, { IsEmpty: (x) => x === undefined }],
  ["Erase empties an array and keeps its declared bounds",
    "Dim a(2)\na(1) = 5\nErase a\nr = UBound(a)\ns = IsEmpty(a(1))",
    { r: 2, s: true }, { IsEmpty: (x) => x === undefined }],
  ["multi-dimensional arrays and lower bounds",
    "Dim g(2, 3), h(1 To 4)\ng(2, 3) = 7\ng(0, 1) = g(2, 3) + 1\nh(4) = \"last\"\nr = g(0, 1) & h(4)\nu = UBound(h)\nn = 0\nFor Each v In g\n  n = n + 1\nNext",
    { r: "8last", u: 4, n: 12 }],
  ["Set and Let assign",
    "Let a = 3\nSet b = a\nLet c = a + b",
    { a: 3, b: 3, c: 6 }],
  ["Try, Catch and Finally",
    "Try\n  Boom\n  r = 1\nCatch e\n  r = e.message\nFinally\n  f = True\nEnd Try\nTry\n  q = 1\nFinally\n  g = 2\nEnd Try\nTry\n  Boom\nCatch\n  h = 3\nEnd Try",
    { r: "boom", f: true, q: 1, g: 2, h: 3 }, thrower()],
  ["On Error Resume Next goes on after a failure, GoTo 0 ends it",
    "Dim inner\nSub Quiet()\n  On Error Resume Next\n  Boom\n  inner = 1\nEnd Sub\nOn Error Resume Next\nBoom\nr = 2\nIf True Then\n  Boom\n  s = 3\nEnd If\nOn Error GoTo 0\nQuiet\nTry\n  Boom\nCatch\n  loud = True\nEnd Try",
    { r: 2, s: 3, inner: 1, loud: true }, thrower()],
  ["Print writes one line per statement",
    'Print "a"; 1, 2\nPrint\nPrint "x"',
    { logged: ["a1\t2", "", "x"] }],
  ["ANDb, ORb, XORb, NOTb and Imp",
    "r = 12 ANDb 10 : s = 12 ORb 3 : t = 6 XORb 3 : u = NOTb 0\nv = False Imp False : w = True Imp False\nx = 1 ORb 2 ANDb 3",
    { r: 8, s: 15, t: 5, u: -1, v: true, w: false, x: 3 }],
  ["Is compares objects",
    COUNTER + "Set a = New Counter\nSet b = a\nSet c = New Counter\nr = a Is b\ns = a Is c\nt = a Is Nothing\nSet a = Nothing\nu = a Is Nothing",
    { r: true, s: false, t: false, u: true }],
  ["built-in functions are called without parentheses, Date, String and Array through the runtime",
    'x = Now\nd = Date\ny = String(3, "ab") & Len("four")\nz = Array(1, 2)',
    { x: "now", d: "today", y: "aaa4", z: [1, 2] }],
  ["Main and {id}_on{event} are plain global subs",
    "Sub Main()\n  ran = True\nEnd Sub\nSub Button1_onclick()\nEnd Sub",
    { ran: undefined, listeners: [] }],
  ["window_on{event} and {id}_Click attach themselves",
    "Sub window_onresize()\n  hits = hits + 1\nEnd Sub\nSub Button1_Click()\n  clicks = clicks + 1\nEnd Sub\nhits = 0 : clicks = 0",
    { listeners: ["window:resize", "window:load"] }],
];

function events() {
  const listeners = [];
  const element = { addEventListener: (ev, fn) => { listeners.push(`Button1:${ev}`); element.fire = fn; } };
  const window = { addEventListener: (ev, fn) => { listeners.push(`window:${ev}`); window[ev] = fn; } };
  const document = { getElementById: (id) => (id === "Button1" ? element : null) };
  return { listeners, window, document, element };
}

test("the dialect runs as written", async (t) => {
  for (const [name, basic, expected, extra] of PROGRAMS) {
    await t.test(name, () => {
      const logged = [];
      const ev = events();
      const ctx = run(basic, {}, { console: { log: (x) => logged.push(String(x)) }, ...ev, ...(extra || {}) });
      ctx.logged = logged;
      for (const [k, v] of Object.entries(expected)) assert.deepStrictEqual(plain(ctx[k]), v, `${k} after:\n${ctx.js}`);
    });
  }
});

test("handlers attached by their names run on their events", () => {
  const ev = events();
  const ctx = run("Sub window_onresize()\n  hits = hits + 1\nEnd Sub\nSub Button1_Click()\n  clicks = clicks + 1\nEnd Sub\nhits = 0 : clicks = 0",
    {}, ev);
  ev.window.resize();
  ev.window.load();
  ev.element.fire();
  assert.deepStrictEqual([ctx.hits, ctx.clicks], [1, 1]);
  assert.deepStrictEqual(ev.listeners, ["window:resize", "window:load", "Button1:click"]);
});

test("Option Explicit makes undeclared names errors", () => {
  assert.throws(() => run("' module\nOption Explicit\nx = 1"), /x is not defined/);
  assert.strictEqual(run("Option Explicit\nDim x\nx = 1").x, 1);
  // Anywhere else it changes nothing.
  assert.strictEqual(run("y = 2\nOption Explicit").y, 2);
});

test("Async, Await and Sleep", async () => {
  const ctx = run("Dim r, done\nAsync Function Later(x)\n  Sleep 5\n  Later = x * 2\nEnd Function\nAsync Sub Go()\n  r = Await Later(21)\n  Await Later(0)\n  done = True\nEnd Sub", {},
    { setTimeout });
  const going = ctx.Go();
  assert.strictEqual(ctx.r, undefined, "the sub waits for the sleep");
  await going;
  assert.deepStrictEqual([ctx.r, ctx.done], [42, true]);
  for (const bad of ["Sub S()\n  Sleep 1\nEnd Sub", "x = Await f()", "Function F()\n  Await g()\nEnd Function"]) {
    assert.ok(translate(bad).error, bad);
  }
});

test("the dialect's errors", () => {
  const CASES = [
    ["Class Foo\n  x = 1\nEnd Class", 2],
    ["On Error GoTo Handler", 1],
    ["Try\n  x = 1", 1],
    ["Property Get X()\n  X = 1", 1],
    ["With a\n  .b = 1", 1],
  ];
  for (const [basic, line] of CASES) {
    const r = translate(basic);
    assert.ok(r.error, basic);
    assert.match(r.error[0], new RegExp(`^Line ${line}: `), basic);
  }
});

// What the emitter knows of a value before the program runs: its kind.
// "int" (a whole JavaScript number), "num" (any number), "str", "bool", or
// null when only the running program can tell (Empty, Null, objects and
// arrays are never known). Operators whose operands are known numbers or
// known texts are written as plain JavaScript; the others go through the
// runtime, which applies BASIC's coercions.
//
// Variables get a kind too: a procedure's own variable that is assigned
// before every read and only ever holds numbers (`typedNames`) is a plain
// JavaScript number, and so is a parameter inside the copy of a procedure
// that runs when its arguments are numbers (see emitter.js).
"use strict";

const { table } = require("./words");

const isNum = (k) => k === "int" || k === "num";
// Known and never Empty or Null.
const isScalar = (k) => k === "int" || k === "num" || k === "str" || k === "bool";

// The kind of a built-in's result: [kind, which arguments must be known
// (scalar) for it to hold: "first", "all" or "none"]. A built-in that gives
// Null for a Null argument has a kind only when its arguments cannot be Null.
const RESULTS = table({
  len: ["int", "first"], lenb: ["int", "first"], asc: ["int", "none"],
  cint: ["int", "none"], clng: ["int", "none"], cbyte: ["int", "none"],
  cdbl: ["num", "none"], csng: ["num", "none"], ccur: ["num", "none"], cstr: ["str", "none"],
  int: ["int", "first"], fix: ["int", "first"], round: ["num", "all"], abs: ["num", "first"],
  sgn: ["int", "none"], sqr: ["num", "none"], sin: ["num", "none"], cos: ["num", "none"],
  tan: ["num", "none"], atn: ["num", "none"], exp: ["num", "none"], log: ["num", "none"],
  log10: ["num", "none"], rnd: ["num", "none"], ubound: ["int", "none"], lbound: ["int", "none"],
  instr: ["int", "all"], instrrev: ["int", "all"], strcomp: ["int", "all"],
  chr: ["str", "none"], space: ["str", "none"], join: ["str", "none"],
  mid: ["str", "first"], left: ["str", "first"], right: ["str", "first"],
  lcase: ["str", "first"], ucase: ["str", "first"], trim: ["str", "first"],
  ltrim: ["str", "first"], rtrim: ["str", "first"], replace: ["str", "first"],
  hex: ["str", "first"], oct: ["str", "first"], strreverse: ["str", "none"],
  isnumeric: ["bool", "none"], isempty: ["bool", "none"], isnull: ["bool", "none"],
  isarray: ["bool", "none"], isdate: ["bool", "none"], isobject: ["bool", "none"],
});

// The kind of a built-in call, given the kinds of its arguments.
function builtinKind(lower, argKinds) {
  const r = RESULTS[lower];
  if (!r) return null;
  const [kind, needs] = r;
  if (needs === "first" && !(argKinds.length && isScalar(argKinds[0]))) return null;
  if (needs === "all" && !argKinds.every(isScalar)) return null;
  // Abs and the rounding functions keep a whole number whole.
  if (lower === "abs" && argKinds[0] === "int") return "int";
  return kind;
}

// The kind of an operator's result from its operands' kinds.
function binaryKind(op, l, r) {
  switch (op) {
    case "&": return "str";
    case "+":
      if (l === "str" && r === "str") return "str";
      // falls through
    case "-": case "*":
      if (l === "int" && r === "int") return "int";
      return isNum(l) && isNum(r) ? "num" : null;
    case "/": case "^": return isNum(l) && isNum(r) ? "num" : null;
    case "\\": case "mod": return isNum(l) && isNum(r) ? "int" : null;
    case "=": case "<>": case "<": case ">": case "<=": case ">=":
      return (isNum(l) && isNum(r)) || (l === "str" && r === "str") || (op === "=" || op === "<>") && l === "bool" && r === "bool" ? "bool" : null;
    case "andb": case "orb": case "xorb": return "int";
    default: return null;
  }
}

// Statements' child lists, for the walks below.
function bodies(n) {
  const out = [n.body, n.elseBody, n.catchBody, n.finallyBody, n.leading];
  for (const b of n.branches || []) out.push(b.body);
  for (const c of n.cases || []) out.push(c.body);
  return out.filter(Boolean);
}

// Every name read in an expression (not as an assignment's target).
function readsOf(e, out = []) {
  if (!e || typeof e !== "object") return out;
  if (Array.isArray(e)) { for (const x of e) readsOf(x, out); return out; }
  if (e.t === "name") { out.push(e.lower); return out; }
  for (const k in e) if (e[k] && typeof e[k] === "object") readsOf(e[k], out);
  return out;
}

// The names of `candidates` that a procedure's statements assign before
// every read of them ("definitely assigned"); `entry` names hold a value
// from the start (the parameters). A loop's body may run no time, a branch
// counts only where every way through assigns. One set of known names is
// changed as the walk goes; what a branch or a loop body adds is taken
// back after it, so a long run of statements costs its length.
function assignedBeforeRead(statements, candidates, entry) {
  const bad = new Set();
  const known = new Set(entry);
  let log = null;  // the names added in the innermost part walked apart
  const add = (n) => {
    if (known.has(n)) return;
    known.add(n);
    if (log) log.push(n);
  };
  // Walks a part whose assignments may not happen: answers what it added,
  // and takes that back.
  const apart = (walk) => {
    const outer = log, mine = (log = []);
    try {
      walk();
    } finally {
      for (const n of mine) known.delete(n);
      log = outer;
    }
    return mine;
  };
  // What every way through added stays.
  const keepCommon = (lists) => {
    const [first, ...rest] = lists;
    const sets = rest.map((l) => new Set(l));
    for (const n of first) if (sets.every((set) => set.has(n))) add(n);
  };
  const read = (e) => { for (const n of readsOf(e)) if (candidates.has(n) && !known.has(n)) bad.add(n); };
  const target = (t) => {
    // a(i) = v reads a and i; a plain name is assigned.
    if (t.t === "name") return t.lower;
    read(t);
    return null;
  };
  const seq = (list) => { for (const s of list || []) stmt(s); };
  const stmt = (s) => {
    switch (s.type) {
      case "Assign": {
        read(s.value);
        const n = target(s.target);
        if (n) add(n);
        return;
      }
      case "Dim":
        for (const v of s.vars) {
          for (const d of v.dims || []) { read(d.lo); read(d.hi); }
          if (v.init) { read(v.init); add(v.lower); }
          else if (!v.dims && (v.type in TYPE_KINDS || v.type === "string" || v.type === "boolean")) add(v.lower);
        }
        return;
      case "For": {
        read(s.from); read(s.to); read(s.step);
        const n = target(s.target);
        if (n) add(n);
        apart(() => seq(s.body));
        return;
      }
      case "ForEach":
        read(s.coll);
        target(s.target);
        apart(() => seq(s.body));
        return;
      case "If": {
        const outs = s.branches.map((b) => apart(() => { read(b.cond); seq(b.body); }));
        if (s.elseBody) keepCommon([...outs, apart(() => seq(s.elseBody))]);
        return;
      }
      case "Select": {
        read(s.expr);
        const outs = s.cases.map((c) => apart(() => { for (const t of c.tests || []) read(t); seq(c.body); }));
        if (s.cases.some((c) => !c.tests)) keepCommon(outs);
        return;
      }
      case "Do":
        if (s.pre) read(s.pre.cond);
        apart(() => seq(s.body));
        if (s.post) read(s.post.cond);
        return;
      case "While":
        read(s.cond);
        apart(() => seq(s.body));
        return;
      case "With":
        read(s.expr);
        seq(s.body);
        return;
      case "Try":
        apart(() => seq(s.body));
        apart(() => seq(s.catchBody));
        apart(() => seq(s.finallyBody));
        return;
      default:
        // Calls, Print, Erase, ReDim, Exit...: every name in them is read.
        for (const k in s) if (k !== "type" && k !== "line" && s[k] && typeof s[k] === "object") read(s[k]);
    }
  };
  seq(statements);
  return bad;
}

// Whether a walk of the statements meets a node for which `test` holds.
function any(nodes, test) {
  let found = false;
  const visit = (n) => {
    if (found || !n || typeof n !== "object") return;
    if (Array.isArray(n)) { n.forEach(visit); return; }
    if (test(n)) { found = true; return; }
    for (const k in n) if (n[k] && typeof n[k] === "object") visit(n[k]);
  };
  visit(nodes);
  return found;
}

// The names of `candidates` that hold a number wherever the procedure reads
// them, each with its kind ("int" or "num"). `kindOf(expr, typed)` is the
// emitter's kind of an expression while `typed` holds; `entry` maps the
// names that are numbers from the start (parameters checked on entry) to
// their kind; `writesThrough(callNode)` lists the plain names a call hands
// to a parameter that may change them.
function typedNames(statements, candidates, entry, kindOf, writesThrough) {
  const typed = new Map();
  // Where the runtime may skip or redo statements, or JavaScript may touch
  // the variables, nothing is typed.
  if (any(statements, (n) => n.type === "JsBlock" || (n.type === "OnError" && n.resume))) return typed;
  const out = new Set();
  for (const n of assignedBeforeRead(statements, candidates, entry.keys())) out.add(n);
  const assigns = [];  // [name, kind of the value as a function of typed, the names the value reads]
  const visit = (nodes) => {
    for (const s of nodes || []) {
      if (s.type === "Assign" && s.target.t === "name") assigns.push([s.target.lower, () => (s.set ? null : kindOf(s.value, typed)), readsOf(s.value)]);
      else if (s.type === "For" && s.target.t === "name") {
        // The bounds are made numbers; whole ones count in whole steps.
        assigns.push([s.target.lower, () => (kindOf(s.from, typed) === "int" && (s.step ? kindOf(s.step, typed) : "int") === "int" ? "int" : "num"), readsOf([s.from, s.step])]);
      } else if (s.type === "ForEach" && s.target.t === "name") out.add(s.target.lower);
      else if (s.type === "Dim") {
        for (const v of s.vars) {
          if (v.dims || v.isNew || s.kind.startsWith("redim")) out.add(v.lower);
          else if (v.init) assigns.push([v.lower, () => kindOf(v.init, typed), readsOf(v.init)]);
          else if (v.type) assigns.push([v.lower, () => TYPE_KINDS[v.type] || null, []]);
        }
      } else if (s.type === "Erase") for (const v of s.names) out.add(v.lower);
      for (const b of bodies(s)) visit(b);
    }
  };
  visit(statements);
  // Names handed to a parameter that may change them, anywhere in an expression too.
  any(statements, (n) => { for (const name of writesThrough(n)) out.add(name); return false; });
  for (const c of candidates) if (!out.has(c)) typed.set(c, entry.get(c) || "int");
  // Lower each name to what its assignments hold until nothing changes:
  // "int", then "num", then out. A name that changes sends the assignments
  // whose values read it round again.
  const readers = new Map();
  assigns.forEach(([, , reads], i) => {
    for (const r of reads) {
      if (!readers.has(r)) readers.set(r, []);
      readers.get(r).push(i);
    }
  });
  const work = assigns.map((a, i) => i).reverse(), queued = new Set(work);
  while (work.length) {
    const i = work.pop();
    queued.delete(i);
    const [name, valueKind] = assigns[i];
    if (!typed.has(name)) continue;
    const k = valueKind(), now = typed.get(name);
    if (isNum(k) && (k === now || k === "int")) continue;
    if (isNum(k)) typed.set(name, "num");
    else typed.delete(name);
    for (const j of readers.get(name) || []) if (!queued.has(j)) { queued.add(j); work.push(j); }
  }
  return typed;
}

// Kinds of the declared types whose default value is a number.
const TYPE_KINDS = table({ integer: "int", long: "int", byte: "int", single: "num", double: "num", currency: "num", decimal: "num" });

module.exports = { isNum, isScalar, builtinKind, binaryKind, typedNames, any };

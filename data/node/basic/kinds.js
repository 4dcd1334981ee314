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
// counts only where every way through assigns.
function assignedBeforeRead(statements, candidates, entry) {
  const bad = new Set();
  const read = (e, known) => { for (const n of readsOf(e)) if (candidates.has(n) && !known.has(n)) bad.add(n); };
  const target = (t, known) => {
    // a(i) = v reads a and i; a plain name is assigned.
    if (t.t === "name") return t.lower;
    read(t, known);
    return null;
  };
  const seq = (list, known) => {
    for (const s of list || []) known = stmt(s, known);
    return known;
  };
  const meet = (sets) => {
    const [first, ...rest] = sets;
    return new Set([...first].filter((n) => rest.every((s) => s.has(n))));
  };
  const stmt = (s, known) => {
    switch (s.type) {
      case "Assign": {
        read(s.value, known);
        const n = target(s.target, known);
        return n ? new Set([...known, n]) : known;
      }
      case "Dim":
        for (const v of s.vars) {
          for (const d of v.dims || []) { read(d.lo, known); read(d.hi, known); }
          if (v.init) { read(v.init, known); known = new Set([...known, v.lower]); }
          else if (!v.dims && (v.type in TYPE_KINDS || v.type === "string" || v.type === "boolean")) known = new Set([...known, v.lower]);
        }
        return known;
      case "For": {
        read(s.from, known); read(s.to, known); read(s.step, known);
        const n = target(s.target, known);
        const inside = n ? new Set([...known, n]) : known;
        seq(s.body, inside);
        return inside;
      }
      case "ForEach":
        read(s.coll, known);
        target(s.target, known);
        seq(s.body, known);
        return known;
      case "If": {
        const outs = s.branches.map((b) => {
          read(b.cond, known);
          return seq(b.body, known);
        });
        if (!s.elseBody) return known;
        return meet([...outs, seq(s.elseBody, known)]);
      }
      case "Select": {
        read(s.expr, known);
        const outs = s.cases.map((c) => {
          for (const t of c.tests || []) read(t, known);
          return seq(c.body, known);
        });
        return s.cases.some((c) => !c.tests) ? meet(outs) : known;
      }
      case "Do":
        if (s.pre) read(s.pre.cond, known);
        seq(s.body, known);
        if (s.post) read(s.post.cond, known);
        return known;
      case "While":
        read(s.cond, known);
        seq(s.body, known);
        return known;
      case "With":
        read(s.expr, known);
        return seq(s.body, known);
      case "Try":
        seq(s.body, known);
        seq(s.catchBody, known);
        seq(s.finallyBody, known);
        return known;
      default:
        // Calls, Print, Erase, ReDim, Exit...: every name in them is read.
        for (const k in s) if (k !== "type" && k !== "line" && s[k] && typeof s[k] === "object") read(s[k], known);
        return known;
    }
  };
  seq(statements, new Set(entry));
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
  const assigns = [];  // [name, kind of the value as a function of typed]
  const visit = (nodes) => {
    for (const s of nodes || []) {
      if (s.type === "Assign" && s.target.t === "name") assigns.push([s.target.lower, () => (s.set ? null : kindOf(s.value, typed))]);
      else if (s.type === "For" && s.target.t === "name") {
        // The bounds are made numbers; whole ones count in whole steps.
        assigns.push([s.target.lower, () => (kindOf(s.from, typed) === "int" && (s.step ? kindOf(s.step, typed) : "int") === "int" ? "int" : "num")]);
      } else if (s.type === "ForEach" && s.target.t === "name") out.add(s.target.lower);
      else if (s.type === "Dim") {
        for (const v of s.vars) {
          if (v.dims || v.isNew || s.kind.startsWith("redim")) out.add(v.lower);
          else if (v.init) assigns.push([v.lower, () => kindOf(v.init, typed)]);
          else if (v.type) assigns.push([v.lower, () => TYPE_KINDS[v.type] || null]);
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
  // "int", then "num", then out.
  for (let changed = true; changed;) {
    changed = false;
    for (const [name, valueKind] of assigns) {
      if (!typed.has(name)) continue;
      const k = valueKind();
      const now = typed.get(name);
      if (!isNum(k)) { typed.delete(name); changed = true; } else if (k === "num" && now === "int") { typed.set(name, "num"); changed = true; }
    }
  }
  return typed;
}

// Kinds of the declared types whose default value is a number.
const TYPE_KINDS = table({ integer: "int", long: "int", byte: "int", single: "num", double: "num", currency: "num", decimal: "num" });

module.exports = { isNum, isScalar, builtinKind, binaryKind, typedNames, any };

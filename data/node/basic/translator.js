// BASIC to JavaScript: tokens (lexer.js), tree (parser.js), text (emitter.js).
// translate() never throws for bad BASIC: errors come back as texts with
// their line numbers.
"use strict";

const { tokenize } = require("./lexer");
const { parse } = require("./parser");
const { Emitter } = require("./emitter");
const words = require("./words");

// Words the parser reads itself; everything else of the tables is a global
// of the runtime or the browser, called in its table spelling.
const NOT_GLOBALS = new Set(["and", "or", "not", "mod", "xor", "imp", "in", "is", "true", "false", "andb", "orb", "xorb", "notb"]);
const BUILTINS = new Map();
for (const w of [...words.VB_UKW1, ...words.VB_UKW4,
  "console", "Array", "Boolean", "Chain", "decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent",
  "escape", "unescape", "EvalError", "Execute", "Image", "Infinity", "isFinite", "isNaN", "jsString", "Math", "NaN",
  "Tarn", "Number", "Object", "parseFloat", "parseInt", "PlaySound", "RangeError", "ReferenceError", "RegExp",
  "Snackbar", "SyntaxError", "TypeError", "URIError", "WaitCursor", "Sql", "undefined", "arguments"]) {
  if (!NOT_GLOBALS.has(w.toLowerCase())) BUILTINS.set(w.toLowerCase(), w);
}

// Built-ins that are functions (called even when written without
// parentheses), not constants or objects.
const VALUES = /^(vb|tristate)|^(appbuildstamp|applegalcopyright|apptitle|appversion|buildcounter|tarnversion|tarncurrentform|location|localstorage|sessionstorage|serverstorage)$/;
const FUNCTIONS = new Set(words.VB_UKW1.map((w) => w.toLowerCase()).filter((w) => !NOT_GLOBALS.has(w) && !VALUES.test(w)));

// Declarations of the module itself, found in the tree before writing.
function collect(program) {
  const found = { functions: [], arrays: [], names: [], dims: new Map() };
  const visit = (nodes, inClass) => {
    for (const n of nodes || []) {
      if (n.type === "Procedure") {
        if (!inClass) found.functions.push(n.name);
        for (const p of n.params) { found.names.push(p.name); if (p.isArray) found.arrays.push(p.name); }
      } else if (n.type === "Dim") {
        for (const v of n.vars) {
          found.names.push(v.name);
          if (v.dims) {
            found.arrays.push(v.name);
            if (v.dims.length && n.kind === "dim" && !found.dims.has(v.lower)) found.dims.set(v.lower, v.dims);
          }
        }
      } else if (n.type === "Class") {
        found.names.push(n.name);
      }
      visit(n.body, inClass || n.type === "Class");
      visit(n.elseBody, inClass);
      visit(n.catchBody, inClass);
      visit(n.finallyBody, inClass);
      for (const b of n.branches || []) visit(b.body, inClass);
      for (const c of n.cases || []) visit(c.body, inClass);
    }
  };
  visit(program.body, false);
  return found;
}

function makeNames(program, functions, arrays) {
  const own = collect(program);
  const spelling = new Map(BUILTINS);
  const fn = new Set(), arr = new Set();
  for (const n of [...functions, ...arrays, ...own.names, ...own.arrays, ...own.functions]) {
    if (typeof n === "string" && n) spelling.set(n.toLowerCase(), n);
  }
  for (const n of [...functions, ...own.functions]) if (typeof n === "string") fn.add(n.toLowerCase());
  for (const n of [...arrays, ...own.arrays]) if (typeof n === "string") arr.add(n.toLowerCase());
  const declared = new Set([...functions, ...arrays, ...own.names, ...own.functions].filter((n) => typeof n === "string").map((n) => n.toLowerCase()));
  return {
    isDeclared: (lower) => declared.has(lower),
    isBuiltinFunction: (lower) => FUNCTIONS.has(lower),
    dimsOf: (lower) => own.dims.get(lower),
    isFunction: (lower) => fn.has(lower),
    isArray: (lower) => arr.has(lower) && !fn.has(lower),
    spell: (lower) => spelling.get(lower),
  };
}

// options: functions, arrays (names from the rest of the project), fragment
// (one line alone: open blocks and lone block ends are allowed).
// Answers { error: false | [texts], output }.
function translate(code, options = {}) {
  const functions = Array.isArray(options.functions) ? options.functions : [];
  const arrays = Array.isArray(options.arrays) ? options.arrays : [];
  const lexed = tokenize(String(code));
  const parsed = parse(lexed.tokens, { fragment: options.fragment });
  const emitter = new Emitter(makeNames(parsed.program, functions, arrays), { fragment: options.fragment });
  const output = emitter.program(parsed.program);
  const errors = [...lexed.errors, ...parsed.errors, ...emitter.errors].sort((a, b) => a.line - b.line);
  if (errors.length) return { error: errors.map((e) => e.text), output: "" };
  return { error: false, output };
}

module.exports = { translate, BUILTINS };

// BASIC to JavaScript: tokens (lexer.js), tree (parser.js), text (emitter.js).
// translate() never throws for bad BASIC: errors come back as texts with
// their line numbers.
"use strict";

const { tokenize } = require("./lexer");
const { parse } = require("./parser");
const { Emitter } = require("./emitter");
const words = require("./words");

// The version of the output; the environment keeps the same number
// (LANGUAGE_VERSION) and translates cached code again when it changes.
const LANGUAGE_VERSION = 14;

// The objects of the runtime (data/tarn/tarn.js, Tarn.objects) and their
// members, in the runtime's spelling.
const OBJECTS = ["Err"];
const MEMBERS = new Map([["err", new Map(["Number", "Description", "Source", "HelpFile", "HelpContext", "Raise", "Clear"].map((m) => [m.toLowerCase(), m]))]]);

// Words the parser reads itself; everything else of the tables is a global
// of the runtime or the browser, called in its table spelling.
const NOT_GLOBALS = new Set(["and", "or", "not", "mod", "xor", "imp", "in", "is", "true", "false", "andb", "orb", "xorb", "notb"]);
const BUILTINS = new Map();
for (const w of [...words.VB_UKW1, ...words.VB_UKW4,
  "console", "Array", "Boolean", "Chain", "decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent",
  "escape", "unescape", "EvalError", "Execute", "Image", "Infinity", "isFinite", "isNaN", "jsString", "Math", "NaN",
  "Tarn", "Number", "Object", "parseFloat", "parseInt", "PlaySound", "RangeError", "ReferenceError", "RegExp",
  "Snackbar", "SyntaxError", "TypeError", "URIError", "WaitCursor", "Sql", "undefined", "arguments", ...OBJECTS]) {
  if (!NOT_GLOBALS.has(w.toLowerCase())) BUILTINS.set(w.toLowerCase(), w);
}

// Words of the tables that have no meaning at run time: used as an
// undeclared name they are an error of their line (TRANSLATOR_GAPS.md).
const NO_MEANING = new Set(["jsstring", "serverstorage", "element"]);

// Built-ins a variable of the program may be named like (For year = ...):
// every runtime function and constant and JavaScript's own globals, but not
// the page's objects, which a program assigns on purpose (location = ...).
const PAGE_OBJECTS = new Set([...words.VB_UKW4.map((w) => w.toLowerCase()), "location", "localstorage", "sessionstorage", "serverstorage"]);
// Globals of the browser's window that a script's variable cannot be:
// assigning them is ignored, refused or turns the value into text (top,
// name). A BASIC variable of such a name is spelled apart, like one named
// after a built-in.
const WINDOW_NAMES = ["top", "parent", "self", "frames", "length", "closed", "name", "status", "origin", "history",
  "screen", "frameelement", "external", "customelements", "performance", "crypto", "caches", "indexeddb",
  "issecurecontext", "opener"];
const SHADOWABLE = new Set([...[...BUILTINS.keys()].filter((k) => !PAGE_OBJECTS.has(k)), ...WINDOW_NAMES]);

// JavaScript's reserved words that BASIC allows as names (Dim delete): such
// a name is written with a "$" after it, as a shadowing variable is.
const JS_RESERVED = new Set(["break", "catch", "continue", "debugger", "default", "delete", "enum", "export", "extends",
  "finally", "implements", "import", "in", "instanceof", "interface", "package", "protected", "return", "static", "super",
  "switch", "this", "throw", "try", "typeof", "var", "void", "yield", "await"]);

// Built-ins that are functions (called even when written without
// parentheses), not constants or objects.
const VALUES = /^(vb|tristate)|^(appbuildstamp|applegalcopyright|apptitle|appversion|buildcounter|tarnversion|tarncurrentform|location|localstorage|sessionstorage|serverstorage)$/;
const FUNCTIONS = new Set(words.VB_UKW1.map((w) => w.toLowerCase()).filter((w) => !NOT_GLOBALS.has(w) && !VALUES.test(w)));

// Declarations of the module itself, found in the tree before writing.
function collect(program) {
  const found = { functions: [], arrays: [], names: [], dims: new Map(), procs: new Map(),
    memberFields: new Set() };
  const visit = (nodes, inClass) => {
    for (const n of nodes || []) {
      if (n.type === "Procedure") {
        if (!inClass) {
          found.functions.push(n.name);
          if (!found.procs.has(n.lower)) found.procs.set(n.lower, n);
        }
        for (const p of n.params) { found.names.push(p.name); if (p.isArray) found.arrays.push(p.name); }
      } else if (n.type === "Dim") {
        if (inClass === "class") for (const v of n.vars) found.memberFields.add(v.lower);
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
      visit(n.body, n.type === "Class" ? "class" : inClass && "inside");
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

// Which ByRef parameters of the module's procedures are written: assigned,
// a For counter, ReDim or Erase, or handed on to such a parameter.
// Answers lower-case procedure name -> Set of parameter indices.
// One walk per procedure notes the names it writes and where it hands a
// plain name on; a worklist then follows the hand-ons back from each
// written parameter, so a long chain costs no more than its length.
function writtenParams(procs) {
  const written = new Map([...procs.keys()].map((k) => [k, new Set()]));
  // "callee index" -> [procedure, parameter index] that hand a parameter on there.
  const handedTo = new Map();
  const work = [];
  const mark = (lower, i) => {
    const w = written.get(lower);
    if (w.has(i)) return;
    w.add(i);
    work.push([lower, i]);
  };
  for (const [lower, proc] of procs) {
    const writes = new Set();
    const handOns = [];
    const noteArgs = (callee, args) => {
      if (!written.has(callee)) return;
      args.forEach((a, i) => { if (a && a.t === "name") handOns.push([callee, i, a.lower]); });
    };
    walk(proc.body, (n) => {
      const name = (e) => e && e.t === "name" ? e.lower : null;
      if (n.type === "Assign" || n.type === "For" || n.type === "ForEach") { const t = name(n.target); if (t !== null) writes.add(t); }
      if (n.type === "Dim" && n.kind.startsWith("redim")) for (const v of n.vars) writes.add(v.lower);
      if (n.type === "Erase") for (const v of n.names) writes.add(v.lower);
      if (n.type === "Call" && n.args && n.expr.t === "name") noteArgs(n.expr.lower, n.args);
      if (n.t === "apply" && n.target.t === "name") noteArgs(n.target.lower, n.args);
    });
    proc.params.forEach((p, i) => {
      if (p.byVal || p.rest) return;
      if (writes.has(p.lower)) mark(lower, i);
      for (const [callee, at, arg] of handOns) {
        if (arg !== p.lower) continue;
        const key = `${callee} ${at}`;
        if (!handedTo.has(key)) handedTo.set(key, []);
        handedTo.get(key).push([lower, i]);
      }
    });
  }
  while (work.length) {
    const [lower, i] = work.pop();
    for (const [caller, at] of handedTo.get(`${lower} ${i}`) || []) mark(caller, at);
  }
  return written;
}

const LITERALS = new Set(["true", "false", "nothing", "null", "empty", "me"]);

function walk(node, visit) {
  if (Array.isArray(node)) { for (const n of node) walk(n, visit); return; }
  if (!node || typeof node !== "object") return;
  visit(node);
  for (const k in node) if (node[k] && typeof node[k] === "object") walk(node[k], visit);
}

// What the statements of one level (the module's own code, or one
// procedure's body) declare and assign, without entering procedures and
// Classes: Dim and Const names, and plain names assigned, counted by For
// and For Each, or ReDim'd. Answers { dims: Map, assigned: Map, redims: Set,
// js: Map } by lower-case name (js: names a JavaScript block declares, with
// their spelling).
function levelNames(nodes, found = { dims: new Map(), assigned: new Map(), redims: new Set(), js: new Map() }) {
  const note = (map, lower, name) => { if (!map.has(lower)) map.set(lower, name); };
  for (const n of nodes || []) {
    if (n.type === "Procedure" || n.type === "Class") continue;
    if (n.type === "Dim") {
      for (const v of n.vars) {
        if (n.kind === "dim" || n.kind === "const") note(found.dims, v.lower, v.name);
        else { note(found.assigned, v.lower, v.name); found.redims.add(v.lower); }
      }
    } else if ((n.type === "Assign" || n.type === "For" || n.type === "ForEach") && n.target.t === "name") {
      note(found.assigned, n.target.lower, n.target.name);
    } else if (n.type === "JsBlock") {
      for (const [lower, name] of jsDeclarations(n.code)) if (!found.js.has(lower)) found.js.set(lower, name);
    }
    levelNames(n.body, found);
    levelNames(n.elseBody, found);
    levelNames(n.catchBody, found);
    levelNames(n.finallyBody, found);
    levelNames(n.leading, found);
    for (const b of n.branches || []) levelNames(b.body, found);
    for (const c of n.cases || []) levelNames(c.body, found);
  }
  return found;
}

// The names a JavaScript block declares, lower case to their spelling.
function jsDeclarations(code) {
  const out = new Map();
  for (const m of code.matchAll(/\b(?:var|let|const|function|class)\s+([A-Za-z_$][\w$]*)/g)) {
    if (!out.has(m[1].toLowerCase())) out.set(m[1].toLowerCase(), m[1]);
  }
  return out;
}

// The tables of what the rest of the project declares, made once per set of
// lists: a project's modules are translated one after the other with the
// same lists, which can be long.
function projectNames(functions = [], arrays = [], variables = []) {
  const texts = (list) => list.filter((n) => typeof n === "string");
  functions = texts(functions); arrays = texts(arrays); variables = texts(variables);
  const lower = (list) => list.map((n) => n.toLowerCase());
  const spelling = new Map(BUILTINS);
  for (const n of [...functions, ...arrays]) if (n) spelling.set(n.toLowerCase(), n);
  // A variable's spelling counts only where nothing else gave one.
  const variableSpelling = new Map();
  for (const n of variables) if (n && !variableSpelling.has(n.toLowerCase())) variableSpelling.set(n.toLowerCase(), n);
  return {
    spelling, variableSpelling,
    fn: new Set(lower(functions)),
    arr: new Set(lower(arrays)),
    declared: new Set(lower([...functions, ...arrays, ...variables])),
    moduleLevel: new Set(lower([...functions, ...arrays, ...variables])),
    // Variables of the project named like a built-in, by their spelling.
    shadowing: (() => {
      const fns = new Set(lower(functions)), out = new Map();
      for (const n of [...arrays, ...variables]) {
        const k = n.toLowerCase();
        if (n && SHADOWABLE.has(k) && !fns.has(k) && !out.has(k)) out.set(k, n);
      }
      return out;
    })(),
    variables: new Set(lower([...arrays, ...variables])),
  };
}

// Answers whether any of the sets holds the name.
const anyOf = (...sets) => (k) => sets.some((set) => set.has(k));

function makeNames(program, project) {
  const own = collect(program);
  // The module's own names come first, then the project's.
  const ownSpelling = new Map();
  for (const n of [...own.names, ...own.arrays, ...own.functions]) {
    if (typeof n === "string" && n) ownSpelling.set(n.toLowerCase(), n);
  }
  // What JavaScript blocks declare keeps its spelling: BASIC names are
  // case-insensitive, JavaScript's are not.
  walk(program.body, (n) => {
    if (n.type !== "JsBlock") return;
    for (const [lower, name] of jsDeclarations(n.code)) if (!ownSpelling.has(lower)) ownSpelling.set(lower, name);
  });
  const ownFn = new Set(own.functions.filter((n) => typeof n === "string").map((n) => n.toLowerCase()));
  const ownArr = new Set(own.arrays.filter((n) => typeof n === "string").map((n) => n.toLowerCase()));
  const isFn = anyOf(ownFn, project.fn), isArr = anyOf(ownArr, project.arr);
  const ownDeclared = new Set([...own.names, ...own.functions].filter((n) => typeof n === "string").map((n) => n.toLowerCase()));
  const isDeclared = anyOf(ownDeclared, project.declared);
  const written = writtenParams(own.procs);
  const none = new Set();
  const first = program.body.find((s) => s.type !== "Comment");
  const explicit = !!(first && first.type === "Option" && first.explicit);
  // Module level: what the module and the project declare there, and the
  // names the module's own code assigns without a Dim (module variables).
  const top = levelNames(program.body);
  const ownModuleLevel = new Set([...own.functions].filter((n) => typeof n === "string").map((n) => n.toLowerCase()));
  for (const n of program.body) if (n.type === "Class") ownModuleLevel.add(n.lower);
  for (const k of [...top.dims.keys(), ...top.js.keys()]) ownModuleLevel.add(k);
  const isModuleLevel = anyOf(ownModuleLevel, project.moduleLevel);
  // Variables named like a built-in (For year = ..., Dim len) are written
  // with a "$" after the name, which no BASIC name can end in, so that the
  // built-in stays what it is. A page object assigned stays the global.
  const shadowing = new Map(project.shadowing);
  const noteVariable = (lower, name) => {
    if (SHADOWABLE.has(lower) && !isFn(lower) && !shadowing.has(lower)) shadowing.set(lower, name);
  };
  walk(program.body, (n) => {
    if (n.type === "Dim") for (const v of n.vars) noteVariable(v.lower, v.name);
    else if (n.type === "Procedure") for (const p of n.params) noteVariable(p.lower, p.name);
    else if ((n.type === "Assign" || n.type === "For" || n.type === "ForEach") && n.target.t === "name") noteVariable(n.target.lower, n.target.name);
  });
  const implicit = (assigned, skip) => explicit ? [] : [...assigned].filter(([lower]) =>
    !isModuleLevel(lower) && !skip(lower) && !LITERALS.has(lower) && !(PAGE_OBJECTS.has(lower) && !isDeclared(lower)) && !NO_MEANING.has(lower)).map(([, name]) => name);
  const moduleVariables = implicit(top.assigned, () => false);
  // Names the module assigns that the project's lists also hold: the lists
  // carry this module's own names too, and another module may assign the
  // same name. Each such module makes the global if no script has yet (an
  // element's id already is one), so that one variable exists, whichever
  // module runs first, and a cached translation stays right when the other
  // modules change.
  const sharedVariables = explicit ? [] : [...top.assigned].filter(([lower]) =>
    !ownModuleLevel.has(lower) && project.moduleLevel.has(lower) && !project.fn.has(lower) && !LITERALS.has(lower) &&
    !PAGE_OBJECTS.has(lower) && !NO_MEANING.has(lower)).map(([, name]) => name);
  const lastSpelling = new Map();
  const declaredSpelling = (lower) => ownSpelling.get(lower) || project.spelling.get(lower) || project.variableSpelling.get(lower) || lastSpelling.get(lower);
  const spelling = (lower) => {
    if (shadowing.has(lower)) return (ownSpelling.get(lower) || shadowing.get(lower)) + "$";
    if (JS_RESERVED.has(lower) && !BUILTINS.has(lower)) return (declaredSpelling(lower) || lower) + "$";
    return declaredSpelling(lower);
  };
  for (const n of moduleVariables) {
    ownModuleLevel.add(n.toLowerCase());
    if (declaredSpelling(n.toLowerCase()) === undefined) lastSpelling.set(n.toLowerCase(), n);
  }
  for (const k of top.redims) ownArr.add(k);
  // Module Consts of a literal value: their kind is known everywhere.
  const constKinds = new Map();
  const assignedTwice = new Set(top.assigned.keys());
  for (const n of program.body) {
    if (n.type !== "Dim" || n.kind !== "const") continue;
    for (const v of n.vars) {
      const lit = v.init && (v.init.t === "un" && v.init.op === "-" ? v.init.e : v.init);
      const kind = !lit ? null : lit.t === "str" ? "str" : lit.t !== "num" ? null : /^\d+$/.test(lit.v) && Number.isSafeInteger(Number(lit.v)) ? "int" : "num";
      if (kind && !assignedTwice.has(v.lower) && !constKinds.has(v.lower)) constKinds.set(v.lower, kind);
    }
  }
  // The module's own module-level variables and the project's.
  const moduleVariableNames = new Set([...top.dims.keys(), ...top.assigned.keys()]);
  return {
    constKind: (lower) => constKinds.get(lower) || null,
    // A variable named like a built-in, somewhere in the module or project.
    isShadowed: (lower) => shadowing.has(lower),
    isModuleVariable: (lower) => moduleVariableNames.has(lower) || project.variables.has(lower),
    // The built-in's own name, as the runtime spells it.
    builtinSpelling: (lower) => BUILTINS.get(lower),
    // The runtime's spelling of a member of one of its objects (Err.number is Err.Number).
    objectMember: (object, member) => (MEMBERS.has(object) && !isDeclared(object) ? MEMBERS.get(object).get(member) : undefined),
    explicit,
    // Names the module's own code assigns without declaring them: module
    // variables, declared once at the top.
    moduleVariables,
    // Module variables the project's lists name too: made on the global
    // object unless it has them.
    sharedVariables,
    // Names a procedure assigns that nothing at module level declares: its
    // own locals. `skip(lower)` excludes parameters, its Dims and members.
    implicitLocals: (proc, skip) => {
      const level = levelNames(proc.body);
      const own = new Set([...proc.params.map((p) => p.lower), ...level.dims.keys(), proc.lower]);
      return { names: implicit(level.assigned, (lower) => own.has(lower) || skip(lower)), redims: level.redims };
    },
    // Declared or assigned at module level, here or in the project.
    isModuleLevel,
    isBuiltinName: (lower) => BUILTINS.has(lower),
    // An undeclared word of the tables that means nothing at run time.
    noMeaning: (lower) => NO_MEANING.has(lower) && !isDeclared(lower),
    isDeclared,
    // A built-in global (function, object or constant) the module does not redeclare.
    isBuiltin: (lower) => BUILTINS.has(lower) && !isDeclared(lower),
    isModuleFunction: (lower) => !!own.procs.get(lower) && own.procs.get(lower).kind === "function",
    writtenParams: (lower) => written.get(lower) || none,
    refParams: (lower) => {
      const proc = own.procs.get(lower), w = written.get(lower);
      return proc && w ? new Set(proc.params.filter((p, i) => w.has(i)).map((p) => p.lower)) : none;
    },
    // obj.name(args): a name that the module's Classes declare as a field
    // is decided at run time (Tarn.atOf calls a method, indexes an array);
    // anything else is a method call.
    memberKind: (lower) => (own.memberFields.has(lower) ? "dynamic" : "call"),
    isBuiltinFunction: (lower) => FUNCTIONS.has(lower),
    dimsOf: (lower) => own.dims.get(lower),
    isFunction: isFn,
    isArray: (lower) => isArr(lower) && !isFn(lower),
    spell: spelling,
  };
}

// options: functions, arrays, variables (names the rest of the project
// declares: procedures, arrays, module-level variables), or project, the
// tables projectNames made of them; fragment
// (one line alone: open blocks and lone block ends are allowed).
// Answers { error: false | [texts], output }.
function translate(code, options = {}) {
  const list = (v) => (Array.isArray(v) ? v : []);
  const project = options.project || projectNames(list(options.functions), list(options.arrays), list(options.variables));
  const lexed = tokenize(String(code));
  const parsed = parse(lexed.tokens, { fragment: options.fragment, procedures: project.fn });
  const emitter = new Emitter(makeNames(parsed.program, project), { fragment: options.fragment });
  const output = emitter.program(parsed.program);
  const errors = [...lexed.errors, ...parsed.errors, ...emitter.errors].sort((a, b) => a.line - b.line);
  if (errors.length) return { error: errors.map((e) => e.text), output: "", version: LANGUAGE_VERSION };
  return { error: false, output, version: LANGUAGE_VERSION };
}

module.exports = { translate, projectNames, BUILTINS, NO_MEANING, OBJECTS, MEMBERS, LANGUAGE_VERSION };

// Writes JavaScript for the parser's tree. Statement nodes go through the
// method named by their type; expressions through expr(), which answers the
// code and its JavaScript precedence so that only needed parentheses appear.
"use strict";

const { SyntaxErr } = require("./errors");
const { table } = require("./words");
const { isNum, isScalar, builtinKind, binaryKind, typedNames, any } = require("./kinds");

// JavaScript operator precedence, as far as the output uses it.
const P = { or: 4, and: 5, eq: 9, rel: 10, add: 13, mul: 14, unary: 15, call: 18, atom: 19 };

const TYPE_DEFAULTS = table({
  integer: "0", long: "0", single: "0", double: "0", currency: "0", byte: "0", decimal: "0",
  string: '""', boolean: "false",
});

const MAX_INDENTED = 12;
// The typed names of code outside procedures: none.
const NO_TYPES = new Map();

function indent(text) {
  return text.split("\n").map((l) => (l ? "  " + l : l)).join("\n");
}
function wrap([code, prec], min) {
  return prec < min ? `(${code})` : code;
}
// A numeric literal's value, also under a unary minus; else null.
function literalNumber(e) {
  if (e.t === "num") return Number(e.v);
  if (e.t === "un" && e.op === "-" && e.e.t === "num") return -Number(e.e.v);
  if (e.t === "paren") return literalNumber(e.e);
  return null;
}

class Emitter {
  // names: { isFunction(lower), isArray(lower), spell(lower) }
  constructor(names, options = {}) {
    this.names = names;
    this.fragment = !!options.fragment;
    this.errors = [];
    this.fn = null;          // the Sub or Function being written
    this.breakables = [];    // enclosing loops and switches, innermost last
    this.selects = [];       // selector code of enclosing Select Case
    this.withs = [];         // the variables holding With objects
    this.cls = null;         // the Class being written: its member names
    this.locals = null;      // names local to the method being written
    this.resumeNext = false; // On Error Resume Next in force
    this.catches = [];       // names of the errors of enclosing Catch blocks
    this.counter = 0;
    this.nesting = 0;        // statements being written, outermost first
  }

  error(line, message) {
    if (!this.fragment) this.errors.push(new SyntaxErr(line, message));
  }

  program(node) {
    this.checkClassNames(node.body);
    const first = node.body.find((s) => s.type !== "Comment");
    this.typed = this.fragment ? null : this.moduleTyped(node.body);
    let text = this.block(node.body);
    // Names the module assigns without a Dim are module variables: declared
    // first, so that a read before the first assignment gives Empty.
    const vars = this.fragment ? [] : this.names.moduleVariables;
    if (vars.length) text = `var ${vars.map((n) => this.names.spell(n.toLowerCase()) || n).join(", ")};\n${text}`;
    const shared = this.fragment ? [] : this.names.sharedVariables;
    if (shared.length) {
      const made = shared.map((n) => this.names.spell(n.toLowerCase()) || n)
        .map((n) => `if (typeof ${n} === "undefined") globalThis.${n} = undefined;`);
      text = `${made.join("\n")}\n${text}`;
    }
    // Option Explicit first: undeclared names become errors, as in strict mode.
    if (first && first.type === "Option" && first.explicit) text = `"use strict";\n${text}`;
    // A lone line keeps its exact end: the line check matches on it.
    return text && !this.fragment ? text + "\n" : text;
  }

  // The module's variables that hold numbers wherever the code outside
  // procedures reads them, as typedNames finds for a procedure's own: the
  // procedures and Classes must not write them (they run at any time), and
  // nothing may run text as code (JavaScript blocks, Execute, Eval). Only
  // the code outside procedures uses what this finds.
  moduleTyped(body) {
    const top = body.filter((n) => n.type !== "Procedure" && n.type !== "Class");
    const inner = body.filter((n) => n.type === "Procedure" || n.type === "Class");
    if (any(body, (n) => n.type === "JsBlock" || (n.t === "name" && RUNS_TEXT.has(n.lower)))) return NO_TYPES;
    const writesThrough = (n) => this.writesThrough(n);
    const elsewhere = new Set();
    any(inner, (n) => {
      if ((n.type === "Assign" || n.type === "For" || n.type === "ForEach") && n.target.t === "name") elsewhere.add(n.target.lower);
      else if (n.type === "Dim" && n.kind.startsWith("redim")) n.vars.forEach((v) => elsewhere.add(v.lower));
      else if (n.type === "Erase") n.names.forEach((v) => elsewhere.add(v.lower));
      for (const name of writesThrough(n)) elsewhere.add(name);
      return false;
    });
    const candidates = new Set();
    any(top, (n) => {
      if (n.type === "Dim" && n.kind === "dim") n.vars.forEach((v) => { if (!v.dims) candidates.add(v.lower); });
      else if ((n.type === "Assign" || n.type === "For") && n.target.t === "name") candidates.add(n.target.lower);
      return false;
    });
    for (const c of candidates) {
      if (elsewhere.has(c) || LITERAL_NAMES.has(c) || this.names.isArray(c) || this.names.isFunction(c) || this.names.constKind(c)) candidates.delete(c);
    }
    if (!candidates.size) return NO_TYPES;
    this.analysing = true;
    try {
      return typedNames(top, candidates, new Map(), (e, typed) => { this.typed = typed; return this.kind(e); }, writesThrough);
    } finally {
      this.analysing = false;
    }
  }

  // The plain names a call hands to a parameter that may change them.
  writesThrough(n) {
    const [target, args] = n.type === "Call" && n.args ? [n.expr, n.args] : n.t === "apply" ? [n.target, n.args] : [null, null];
    if (!target || target.t !== "name") return [];
    const w = this.names.writtenParams(target.lower);
    return args.filter((a, i) => w.has(i) && a && a.t === "name").map((a) => a.lower);
  }

  // A Class cannot share its name with another Class, a Sub or Function or
  // a variable or constant of the module (BASIC names ignore case): the
  // script would not load. The later declaration is the error.
  checkClassNames(body) {
    const classes = new Set(body.filter((n) => n.type === "Class").map((n) => n.lower));
    if (!classes.size) return;
    const declared = [];
    const level = (nodes) => {
      for (const n of nodes || []) {
        if (n.type === "Class" || n.type === "Procedure") {
          declared.push({ lower: n.lower, name: n.name, line: n.line });
          continue;
        }
        if (n.type === "Dim" && (n.kind === "dim" || n.kind === "const"))
          for (const v of n.vars) declared.push({ lower: v.lower, name: v.name, line: v.line });
        for (const inner of [n.body, n.elseBody, n.catchBody, n.finallyBody, n.leading]) level(inner);
        for (const b of n.branches || []) level(b.body);
        for (const c of n.cases || []) level(c.body);
      }
    };
    level(body);
    declared.sort((a, b) => a.line - b.line);
    const seen = new Set();
    for (const d of declared) {
      if (!classes.has(d.lower)) continue;
      if (seen.has(d.lower)) this.error(d.line, `Name redefined: '${d.name}'`);
      seen.add(d.lower);
    }
  }

  // Statements, one or more lines each; a trailing comment joins the line before it.
  block(statements) {
    const parts = [];
    for (const s of statements) {
      if (s.type === "Comment" && s.trailing && parts.length) {
        parts[parts.length - 1] += " //" + s.text;
        continue;
      }
      let code = this.statement(s);
      if (this.resumeNext && RESUMABLE.has(s.type) && code) code = `try { ${code} } catch (err) { Tarn.setErr(err); }`;
      if (code !== null && code !== undefined && code !== "") parts.push(code);
    }
    return parts.join("\n");
  }

  statement(node) {
    const method = this["emit" + node.type];
    if (!method) throw new Error(`No emitter for ${node.type}`);
    this.nesting++;
    try {
      return method.call(this, node);
    } finally {
      this.nesting--;
    }
  }

  // Blocks are indented to a depth that code really has; deeper ones are
  // left as they are, so that the text does not grow with the square of
  // the depth (the formatter indents the output in any case).
  indent(text) {
    return this.nesting > MAX_INDENTED ? text : indent(text);
  }

  // ---- statements ----
  emitComment(node) { return "//" + node.text; }
  emitJsBlock(node) { return node.code; }
  emitOption() { return null; }

  emitDim(node) {
    if (node.kind === "dim" || node.kind === "const") {
      const decls = node.vars.map((v) => {
        const name = this.names.spell(v.lower) || v.name;
        let init = null;
        if (v.dims) init = this.newArray(v.dims);
        else if (v.init) init = wrap(this.expr(v.init), 3);
        else if (v.isNew) init = `new ${this.names.spell(v.type) || v.type}()`;
        else if (TYPE_DEFAULTS[v.type]) init = TYPE_DEFAULTS[v.type];
        return init === null ? name : `${name} = ${init}`;
      });
      return `var ${decls.join(", ")};`;
    }
    // ReDim: a new array; ReDim Preserve keeps the elements of one dimension.
    return node.vars.map((v) => {
      const name = this.varName(v.lower, v.name);
      if (!v.dims) { this.error(v.line, `ReDim needs the bounds of '${v.name}'`); return `${name} = [];`; }
      return `${name} = Tarn.redim(${name}, ${this.bounds(v.dims)}${node.kind === "redim preserve" ? ", true" : ""});`;
    }).join(" ");
  }

  // The runtime's bounds list: an upper bound, or [lower, upper].
  bounds(dims) {
    return "[" + dims.map((d) => {
      const hi = wrap(this.expr(d.hi), 3);
      return d.lo ? `[${wrap(this.expr(d.lo), 3)}, ${hi}]` : hi;
    }).join(", ") + "]";
  }

  newArray(dims) {
    return dims.length ? `Tarn.makeArray(${this.bounds(dims)})` : "[]";
  }

  emitErase(node) {
    return node.names.map((n) => {
      const name = this.varName(n.lower, n.name);
      const dims = this.names.dimsOf(n.lower);
      return `${name} = ${dims ? this.newArray(dims) : "[]"};`;
    }).join(" ");
  }

  // Print shows the BASIC texts of its items, as & joins them.
  emitPrint(node) {
    if (!node.items.length) return 'console.log("");';
    return `console.log(Tarn.cat(${this.args(node.items.flatMap(joined))}));`;
  }

  emitThrow(node) {
    if (node.expr) return `throw ${wrap(this.expr(node.expr), 3)};`;
    const caught = this.catches[this.catches.length - 1];
    if (!caught) this.error(node.line, "'Throw' without a value outside a Catch");
    return `throw ${caught || "err"};`;
  }

  // Await and Sleep need an Async Sub or Function; a lone line starts with a
  // blank so the check wraps it in one.
  awaitText(code, line) {
    if (!this.fn || !this.fn.async) this.error(line, "'Await' and 'Sleep' need an Async Sub or Function");
    return (this.fragment && !this.fn ? " " : "") + `await ${code};`;
  }
  emitAwait(node) { return this.awaitText(wrap(this.expr(node.expr), P.unary), node.line); }
  emitSleep(node) { return this.awaitText(`new Promise((resolve) => setTimeout(resolve, ${wrap(this.expr(node.expr), 3)}))`, node.line); }

  // Both forms clear Err; Resume Next guards the statements after it.
  emitOnError(node) {
    this.resumeNext = node.resume;
    return "Err.Clear();";
  }

  emitWith(node) {
    const v = `_with${++this.counter}`;
    this.withs.push(v);
    let body;
    try {
      body = this.block(node.body);
    } finally {
      this.withs.pop();
    }
    return [`var ${v} = ${wrap(this.expr(node.expr), 3)};`, body].filter((x) => x).join("\n");
  }

  emitTry(node) {
    const lines = ["try {"];
    const add = (body) => { const b = this.block(body); if (b) lines.push(this.indent(b)); };
    add(node.body);
    if (node.catchBody || !node.finallyBody) {
      const caught = node.catchName || "err";
      lines.push(`} catch (${caught}) {`, this.indent(`Tarn.setErr(${caught});`));
      this.catches.push(caught);
      try {
        if (node.catchBody) add(node.catchBody);
      } finally {
        this.catches.pop();
      }
    }
    if (node.finallyBody) {
      lines.push("} finally {");
      add(node.finallyBody);
    }
    if (!node.open) lines.push("}");
    return lines.join("\n");
  }

  // A Class: variables become fields set in the constructor, Subs and
  // Functions methods, Property Get/Let/Set accessors; members are reached
  // through "this" inside.
  emitClass(node) {
    const members = new Set(), arrays = new Set(), methods = new Set();
    for (const m of node.body) {
      if (m.type === "Dim") m.vars.forEach((v) => { members.add(v.lower); if (v.dims) arrays.add(v.lower); });
      if (m.type === "Procedure") { members.add(m.lower); if (!m.access || (m.access === "get" && m.params.length)) methods.add(m.lower); }
    }
    const outer = this.cls, outerTyped = this.typed;
    this.cls = { members, arrays, methods };
    this.typed = NO_TYPES;
    const lines = [`class ${this.names.spell(node.lower) || node.name} {`];
    try {
      const fields = node.body.filter((m) => m.type === "Dim").flatMap((m) => m.vars.map((v) => {
        const init = v.dims ? this.newArray(v.dims) : v.init ? wrap(this.expr(v.init), 3) : v.isNew ? `new ${v.type}()` : TYPE_DEFAULTS[v.type] || "undefined";
        return `this.${v.name} = ${init};`;
      }));
      const init = node.body.find((m) => m.type === "Procedure" && m.lower === "class_initialize");
      const ctor = [...fields];
      if (init) ctor.push(this.procedureBody(init));
      lines.push(this.indent(["constructor() {", ...ctor.filter((x) => x).map(indent), "}"].join("\n")));
      for (const m of node.body) {
        if (m.type === "Comment") lines.push(this.indent("//" + m.text));
        if (m.type !== "Procedure" || m === init || m.lower === "class_terminate") continue;
        // A Property Get with parameters is called with them: a method, as
        // JavaScript's getters take none.
        const prefix = m.access === "get" ? (m.params.length ? "" : "get ") : m.access ? "set " : m.async ? "async " : "";
        lines.push(this.indent(`${prefix}${m.name}(${this.params(m)}) {\n${this.indent(this.procedureBody(m))}\n}`));
      }
      // The Default member, which the runtime reaches where the object
      // stands for a value or is called with arguments.
      const defaults = node.body.filter((m) => m.type === "Procedure" && m.isDefault);
      for (const d of defaults.slice(1)) this.error(d.line, `A Class has one Default member: '${defaults[0].name}' is, '${d.name}' cannot be`);
      if (defaults.length) {
        const d = defaults[0];
        lines.push(this.indent(d.access === "get" && !d.params.length ? `Tarn$default() {\n  return this.${d.name};\n}` : `Tarn$default(...args) {\n  return this.${d.name}(...args);\n}`));
      }
    } finally {
      this.cls = outer;
      this.typed = outerTyped;
    }
    if (!node.open) lines.push("}");
    return lines.join("\n");
  }

  params(node) {
    return node.params.map((p) => {
      const name = this.names.spell(p.lower) || p.name;
      if (p.rest) return "..." + name;
      return p.init ? `${name} = ${wrap(this.expr(p.init), 3)}` : name;
    }).join(", ");
  }

  // The statements of a Sub or Function with its own state around them.
  procedureBody(node) {
    const outer = { fn: this.fn, breakables: this.breakables, selects: this.selects, locals: this.locals,
      localArrays: this.localArrays, resumeNext: this.resumeNext, catches: this.catches };
    // ByRef parameters the procedure writes hold a Tarn.Ref: the caller's
    // variable, or a box of their own when a plain value came in.
    const refs = this.cls ? new Set() : this.names.refParams(node.lower);
    this.fn = { kind: node.kind, lower: node.lower, async: !!node.async, refs };
    this.breakables = [];
    this.selects = [];
    this.catches = [];
    this.resumeNext = false;
    this.locals = new Set(node.params.map((p) => p.lower));
    this.localArrays = new Set(node.params.filter((p) => p.isArray).map((p) => p.lower));
    collectLocals(node.body, this.locals, this.localArrays);
    // A name the procedure assigns that nothing at module level declares
    // is its own, as a Dim would make it.
    const members = this.cls ? this.cls.members : new Set();
    const implicit = this.fragment ? { names: [], redims: new Set() } : this.names.implicitLocals(node, (lower) => members.has(lower));
    for (const n of implicit.names) {
      this.locals.add(n.toLowerCase());
      if (implicit.redims.has(n.toLowerCase())) this.localArrays.add(n.toLowerCase());
    }
    const outerTyped = this.typed;
    try {
      const boxes = node.params.filter((p) => refs.has(p.lower)).map((p) => {
        const name = this.names.spell(p.lower) || p.name;
        return `${name} = Tarn.byRef(${name});`;
      });
      // A ByVal array is the procedure's own copy, where the body could change its elements.
      const copies = node.params.filter((p) => p.byVal && changesElements(node.body, p.lower)).map((p) => {
        const name = this.names.spell(p.lower) || p.name;
        return `${name} = Tarn.val(${name});`;
      });
      const decl = implicit.names.length ? [`var ${implicit.names.map((n) => this.names.spell(n.toLowerCase()) || n).join(", ")};`] : [];
      const text = (typed) => {
        this.typed = typed;
        this.resumeNext = false;
        const body = [...decl, ...boxes, ...copies, this.block(node.body)].filter((x) => x).join("\n");
        if (node.kind !== "function") return body;
        return ["var returnValue;", body, node.open ? "" : "return returnValue;"].filter((x) => x).join("\n");
      };
      if (this.fragment) return text(null);
      const { locals, numbers } = this.typedOf(node, refs, members);
      const generic = text(locals);
      if (!numbers.size || node.open || this.cls) return generic;
      // Where the parameters that the body uses as numbers come in as
      // numbers, a copy of the body that knows it runs instead (its errors
      // are the generic copy's).
      // The generic copy is a function of its own beside it, so that the
      // fast one stays small enough to be inlined where it is called.
      const errors = this.errors.length;
      const fast = text(numbers);
      this.errors.length = errors;
      const params = node.params.filter((p) => numbers.has(p.lower) && !locals.has(p.lower));
      const test = params.map((p) => `typeof ${this.names.spell(p.lower) || p.name} === "number"`).join(" && ");
      const args = node.params.map((p) => (p.rest ? "..." : "") + (this.names.spell(p.lower) || p.name)).join(", ");
      this.generic = generic;
      return `if (!(${test})) return ${this.names.spell(node.lower) || node.name}$any(${args});\n${fast}`;
    } finally {
      Object.assign(this, outer);
      this.typed = outerTyped;
    }
  }

  // The procedure's variables that hold numbers wherever they are read
  // (`locals`), and the same when the parameters that the body uses in
  // arithmetic, comparisons or as indexes hold numbers on entry (`numbers`,
  // empty when no parameter qualifies).
  typedOf(node, refs, members) {
    const candidates = new Set([...this.locals].filter((n) => !this.localArrays.has(n) && !refs.has(n) &&
      !members.has(n) && n !== node.lower && !node.params.some((p) => p.lower === n)));
    const kindOf = (e, typed) => {
      this.typed = typed;
      return this.kind(e);
    };
    const writesThrough = (n) => this.writesThrough(n);
    const typed = (cands, entry) => {
      this.analysing = true;
      try {
        return typedNames(node.body, cands, entry, kindOf, writesThrough);
      } finally {
        this.analysing = false;
      }
    };
    const locals = typed(candidates, new Map());
    const used = numericUses(node.body);
    const params = node.params.filter((p) => !p.rest && !p.isArray && !refs.has(p.lower) && used.has(p.lower));
    if (!params.length) return { locals, numbers: new Map() };
    const numbers = typed(new Set([...candidates, ...params.map((p) => p.lower)]), new Map(params.map((p) => [p.lower, "num"])));
    if (!params.some((p) => numbers.has(p.lower))) return { locals, numbers: new Map() };
    return { locals, numbers };
  }

  emitProcedure(node) {
    if (node.isDefault) this.error(node.line, `'Default' names a member of a Class; '${node.name}' is no member`);
    const name = this.names.spell(node.lower) || node.name;
    const head = (suffix) => `${node.async ? "async " : ""}function ${name}${suffix}(${this.params(node)}) {`;
    const lines = [head("")];
    this.generic = null;
    const body = this.procedureBody(node);
    if (body) lines.push(this.indent(body));
    if (!node.open) lines.push("}");
    if (this.generic !== null) lines.push(head("$any"), this.indent(this.generic), "}");
    this.generic = null;
    const wiring = !this.fn && !this.cls && node.kind === "sub" ? eventWiring(name) : null;
    if (wiring && !node.open) lines.push(wiring);
    return lines.join("\n");
  }

  emitIf(node) {
    if (node.oneLine) {
      const inline = (body) => {
        const code = body.map((s) => this.statement(s)).filter((c) => c !== null).join(" ").replace(/\n\s*/g, " ");
        return code ? `{ ${code} }` : "{ }";
      };
      let text = `if (${this.cond(node.branches[0].cond)}) ${inline(node.branches[0].body)}`;
      if (node.elseBody) text += ` else ${inline(node.elseBody)}`;
      return text;
    }
    const lines = [];
    node.branches.forEach((b, i) => {
      lines.push(`${i ? "} else " : ""}if (${this.cond(b.cond)}) {`);
      const body = this.block(b.body);
      if (body) lines.push(this.indent(body));
    });
    if (node.elseBody) {
      lines.push("} else {");
      const body = this.block(node.elseBody);
      if (body) lines.push(this.indent(body));
    }
    if (!node.open) lines.push("}");
    return lines.join("\n");
  }

  // A loop or switch body, with the label an inner Exit asked for.
  breakable(kind, emitBody) {
    const entry = { kind, label: null };
    this.breakables.push(entry);
    let body;
    try {
      body = emitBody();
    } finally {
      this.breakables.pop();
    }
    return { body, label: entry.label ? entry.label + ": " : "" };
  }

  loop(node, kind, head, tail) {
    const { body, label } = this.breakable(kind, () => this.block(node.body));
    const lines = [label + head];
    if (body) lines.push(this.indent(body));
    if (!node.open) lines.push(tail);
    return lines.join("\n");
  }

  // The end and the step are read once, before the first pass; all three
  // are numbers (Empty is 0), so the counter is one.
  emitFor(node) {
    const v = this.lvalue(node.target);
    const number = (e) => (isNum(this.kind(e)) ? wrap(this.expr(e), 3) : `Tarn.num(${wrap(this.expr(e), 3)})`);
    const temps = [], init = [`${v} = ${number(node.from)}`];
    const once = (e) => {
      if (literalNumber(e) !== null) return wrap(this.expr(e), P.rel + 1);
      const t = `_for${++this.counter}`;
      temps.push(t);
      init.push(`${t} = ${number(e)}`);
      return t;
    };
    const to = once(node.to);
    let test, update;
    if (!node.step) {
      test = `${v} <= ${to}`;
      update = `${v}++`;
    } else {
      const n = literalNumber(node.step);
      if (n !== null) {
        test = `${v} ${n < 0 ? ">=" : "<="} ${to}`;
        update = n === 1 ? `${v}++` : n === -1 ? `${v}--` : n < 0 ? `${v} -= ${-n}` : `${v} += ${n}`;
      } else {
        const s = once(node.step);
        test = `${s} >= 0 ? ${v} <= ${to} : ${v} >= ${to}`;
        update = `${v} += ${s}`;
      }
    }
    const loop = this.loop(node, "for", `for (${init.join(", ")}; ${test}; ${update}) {`, "}");
    return temps.length ? `var ${temps.join(", ")};\n${loop}` : loop;
  }

  // Arrays go through the runtime's items (every dimension, inside the bounds).
  emitForEach(node) {
    let coll = wrap(this.expr(node.coll), P.call);
    let pre = "";
    if (!["name", "member"].includes(node.coll.t)) {
      const v = `_each${++this.counter}`;
      pre = `var ${v} = ${wrap(this.expr(node.coll), 3)};\n`;
      coll = v;
    }
    return pre + this.loop(node, "for", `for (${this.lvalue(node.target)} of Array.isArray(${coll}) ? Tarn.items(${coll}) : ${coll}) {`, "}");
  }

  // Do loops are "do { ... } while(true);" with a break at the tested end.
  emitDo(node) {
    let head = "do {";
    if (node.pre) head += " " + this.loopTest(node.pre);
    const tail = node.post ? `${this.loopTest(node.post)} } while(true);` : "} while(true);";
    return this.loop(node, "do", head, tail);
  }

  loopTest({ until, cond }) {
    return until ? `if (${this.cond(cond)}) break;` : `if (!(${this.cond(cond)})) break;`;
  }

  emitWhile(node) {
    return this.loop(node, "while", `while (${this.cond(node.cond)}) {`, "}");
  }

  emitSelect(node) {
    const lines = [];
    const [code, prec] = this.expr(node.expr);
    let sel = code;
    const simple = ["name", "member", "num", "str"].includes(node.expr.t);
    const selKind = this.kind(node.expr);
    if (!simple) {
      sel = `_select${++this.counter}`;
      lines.push(`var ${sel} = ${wrap([code, prec], 3)};`);
    }
    for (const c of node.leading || []) lines.push(this.statement(c));
    this.selects.push(sel);
    let cases;
    try {
      cases = this.breakable("switch", () => node.cases.map((c) => {
        const head = this.caseHead(c.tests, sel, selKind);
        const body = this.block(c.body);
        return [head, body ? this.indent(body) : null, "  break;"].filter((x) => x !== null).join("\n");
      }));
    } finally {
      this.selects.pop();
    }
    lines.push(`${cases.label}switch (true) {`);
    for (const c of cases.body) lines.push(this.indent(c));
    if (!node.open) lines.push("}");
    return lines.join("\n");
  }

  // A Case line's test of the selector `sel` (whose kind is `selKind`).
  caseHead(tests, sel, selKind = null) {
    if (!tests) return "default:";
    const test = (op, value) => {
      const k = this.kind(value);
      const same = (isNum(selKind) && isNum(k)) || (selKind === "str" && k === "str");
      if (op === "=" || op === "<>") {
        if (same) return `${sel} ${op === "=" ? "===" : "!=="} ${wrap(this.expr(value), P.eq + 1)}`;
        return `${op === "=" ? "" : "!"}Tarn.eq(${sel}, ${wrap(this.expr(value), 3)})`;
      }
      return same ? `${sel} ${op} ${wrap(this.expr(value), P.rel + 1)}` : `${ORDER[op]}(${sel}, ${wrap(this.expr(value), 3)})`;
    };
    const parts = tests.map((t) => (t.kind === "range" ? `${test(">=", t.lo)} && ${test("<=", t.hi)}` : test(t.kind === "is" ? t.op : "=", t.value)));
    const cond = parts.length > 1 ? parts.map((p) => (p.includes("&&") ? `(${p})` : p)).join(" || ") : parts[0];
    return `case (${cond}):`;
  }


  emitExit(node) {
    if (node.what === "sub" || node.what === "function") {
      if (this.fn && this.fn.kind !== node.what) this.error(node.line, `'Exit ${node.what === "sub" ? "Sub" : "Function"}' inside a ${this.fn.kind === "sub" ? "Sub" : "Function"}`);
      else if (!this.fn && !this.fragment) this.error(node.line, `'Exit ${node.what === "sub" ? "Sub" : "Function"}' outside a procedure`);
      return node.what === "function" || (this.fn && this.fn.kind === "function") ? "return returnValue;" : "return;";
    }
    const kind = node.what;
    let i = this.breakables.length - 1;
    while (i >= 0 && this.breakables[i].kind !== kind) i--;
    if (i < 0) {
      this.error(node.line, `'Exit ${kind[0].toUpperCase() + kind.slice(1)}' outside a ${kind === "for" ? "For" : kind === "do" ? "Do" : "While"} loop`);
      return "break;";
    }
    if (i === this.breakables.length - 1) return "break;";
    const target = this.breakables[i];
    if (!target.label) target.label = `loop${++this.counter}`;
    return `break ${target.label};`;
  }

  // An element takes its value through the runtime, which checks the bounds.
  emitAssign(node) {
    const t = node.target;
    let value = wrap(this.expr(node.value), 3);
    // Arrays are values: b = a copies the array a holds.
    if (!node.set && !isScalar(this.kind(node.value)) && this.mayHoldArray(node.value)) value = `Tarn.val(${value})`;
    if (t.t === "apply" && this.isElement(t)) {
      if (!t.args.length) return `${this.lvalue(t.target)} = ${value};`;
      return `${subscripted("Tarn.put", t.args)}(${this.arrayBase(t)}, ${this.args(t.args)}, ${value});`;
    }
    return `${this.lvalue(t)} = ${value};`;
  }

  emitCall(node) {
    // A bare "debugger" is JavaScript's statement: the browser's debugger stops there.
    if (!node.args && node.expr.t === "name" && node.expr.lower === "debugger" && !this.names.isDeclared("debugger")) return "debugger;";
    if (node.args) return `${wrap(this.callee(node.expr), P.call)}(${this.callArgs(node.expr, node.args)});`;
    const e = node.expr;
    if (e.t === "apply") return `${this.expr(e)[0]};`;
    return `${wrap(this.callee(e), P.call)}();`;
  }

  // A statement-level name is a call, also the running Function's own name.
  callee(e) {
    if (e.t === "name") {
      if (this.names.noMeaning(e.lower) && !this.member(e)) this.error(e.line, `'${e.name}' has no meaning in a running application`);
      if (this.isRef(e.lower)) return [this.name(e, true), P.call];
      const member = this.member(e);
      if (member) return [member, P.call];
      if (this.isVariableHere(e.lower)) return [this.names.spell(e.lower), P.atom];
      if (!this.names.isDeclared(e.lower) && (TARN_CALLEES[e.lower] || TARN_STATEMENTS[e.lower])) return [TARN_CALLEES[e.lower] || TARN_STATEMENTS[e.lower], P.call];
      return [this.spelledHere(e), P.atom];
    }
    return this.expr(e);
  }

  // A member of the Class being written, reached through "this".
  member(e) {
    if (!this.cls || !this.cls.members.has(e.lower) || (this.locals && this.locals.has(e.lower))) return null;
    if (this.fn && this.fn.lower === e.lower) return null;
    return `this.${e.name}`;
  }

  isRef(lower) {
    return !!(this.fn && this.fn.refs && this.fn.refs.has(lower));
  }

  // A variable named like a built-in that is a variable in this scope
  // (written "name$"); elsewhere the name is the built-in.
  isVariableHere(lower) {
    if (!this.names.isShadowed(lower)) return false;
    return !!(this.locals && this.locals.has(lower)) || (!this.fragment && this.names.isModuleVariable(lower)) || this.isRef(lower);
  }

  // A built-in the name stands for here.
  builtinHere(lower) {
    return this.names.isBuiltin(lower) && !this.isVariableHere(lower);
  }

  // The spelling of a plain name in this scope.
  spelledHere(e) {
    if (this.names.isShadowed(e.lower) && !this.isVariableHere(e.lower)) return this.names.builtinSpelling(e.lower);
    return this.names.spell(e.lower) || e.name;
  }

  // A variable as ReDim and Erase name it.
  varName(lower, name) {
    return this.name({ t: "name", lower, name }, true);
  }

  // A closing or middle part alone (the check of one line).
  emitFragment(node) {
    switch (node.part) {
      case "end function": return "return returnValue;\n}";
      case "else": return " } else {";
      case "elseif": return `} else if (${this.cond(node.cond)}) {`;
      case "case": return this.caseHead(node.tests, this.selects[this.selects.length - 1] || "_select");
      case "loop": return node.post ? `${this.loopTest(node.post)} } while(true);` : "}";
      case "catch": return `} catch (${node.catchName || "err"}) {`;
      case "finally": return "} finally {";
      case "end with": return null;
      default: return "}";
    }
  }

  // ---- expressions ----
  cond(e) {
    return this.expr(e.t === "paren" ? e.e : e)[0];
  }

  // What name(args) means: "index" (an element of a known array), "call",
  // or "dynamic" when only the value can tell (Tarn.at indexes an array and
  // calls a function), as for a variable or parameter holding a Split result.
  applyKind(e) {
    const t = e.target;
    if (t.t === "name") {
      const lower = t.lower;
      if (this.fn && this.fn.lower === lower && !this.cls) return "call";
      if (this.cls && this.member(t)) return this.cls.arrays.has(lower) ? "index" : this.cls.methods.has(lower) ? "call" : "dynamic";
      if (this.locals && this.locals.has(lower)) return this.localArrays.has(lower) ? "index" : this.names.isShadowed(lower) ? "builtinOr" : "dynamic";
      if (this.names.isArray(lower)) return "index";
      if (this.isVariableHere(lower)) return this.names.isArray(lower) ? "index" : "builtinOr";
      if (this.names.isFunction(lower) || this.names.isBuiltin(lower)) return "call";
      return "dynamic";
    }
    if (t.t === "member") return this.names.memberKind(t.lower);
    return t.t === "apply" ? "dynamic" : "call";
  }

  // An apply that, as an assignment's target, is an element.
  isElement(e) {
    return e.target.t !== "name" || !(this.names.isFunction(e.target.lower) || this.builtinHere(e.target.lower)) || this.isRef(e.target.lower);
  }

  // The array (or function) an apply works on.
  arrayBase(e) {
    return e.target.t === "name" ? this.name(e.target, true) : wrap(this.expr(e.target), P.call);
  }

  // A member's name; those of the runtime's objects in its spelling.
  memberName(m) {
    if (m.obj.t !== "name" || (this.locals && this.locals.has(m.obj.lower)) || this.member(m.obj) || this.isRef(m.obj.lower)) return m.name;
    return this.names.objectMember(m.obj.lower, m.lower) || m.name;
  }

  memberObject(m) {
    if (m.obj.t === "name") return this.name(m.obj);
    if (m.obj.t === "with") return this.withVar();
    const code = wrap(this.expr(m.obj), P.call);
    // 5.x would read as a number: (5).x.
    return /^[0-9.]/.test(code) ? `(${code})` : code;
  }

  isUnknown(e) {
    if (this.fragment || this.names.explicit || LITERAL_NAMES.has(e.lower)) return false;
    if (this.names.isModuleLevel(e.lower) || this.names.isBuiltinName(e.lower)) return false;
    if ((this.locals && this.locals.has(e.lower)) || this.member(e) || this.isRef(e.lower)) return false;
    if (this.fn && this.fn.lower === e.lower) return false;
    return !this.catches.some((c) => c.toLowerCase() === e.lower);
  }

  // For and For Each counters: an element as plain JavaScript indexing.
  lvalue(e) {
    if (e.t === "name") return this.name(e, true);
    if (e.t === "apply" && this.isElement(e)) return this.arrayBase(e) + e.args.map((a) => `[${this.expr(a)[0]}]`).join("");
    return this.expr(e)[0];
  }

  name(e, asTarget = false) {
    switch (e.lower) {
      case "true": return "true";
      case "false": return "false";
      case "nothing": case "null": return "null";
      case "empty": return '""';
      case "me": return "this";
      default: break;
    }
    if (this.fn && this.fn.kind === "function" && e.lower === this.fn.lower) return "returnValue";
    if (this.names.noMeaning(e.lower) && !(this.locals && this.locals.has(e.lower)) && !this.member(e)) {
      this.error(e.line, `'${e.name}' has no meaning in a running application`);
    }
    const spelled = this.spelledHere(e);
    if (this.isRef(e.lower)) return `${spelled}.v`;
    const member = this.member(e);
    if (member) return member;
    if (this.isVariableHere(e.lower)) return spelled;
    // A Function of the module named alone is called, as built-in functions
    // are: BASIC's Now is Now().
    if (!asTarget && this.names.isModuleFunction(e.lower) && !(this.locals && this.locals.has(e.lower))) return `${spelled}()`;
    if (!asTarget && !this.names.isDeclared(e.lower) && (this.names.isBuiltinFunction(e.lower) || TARN_CALLEES[e.lower] || TARN_STATEMENTS[e.lower])) {
      return `${this.callee(e)[0]}()`;
    }
    return spelled;
  }

  // Whether an expression is a variable that may hold an array.
  mayHoldArray(e) {
    if (e.t === "paren") return this.mayHoldArray(e.e);
    if (e.t !== "name" || LITERAL_NAMES.has(e.lower)) return false;
    if (this.isRef(e.lower) || this.member(e) || (this.locals && this.locals.has(e.lower))) return true;
    if (this.fn && this.fn.kind === "function" && e.lower === this.fn.lower) return true;
    return !this.names.isFunction(e.lower) && !this.builtinHere(e.lower);
  }

  // Whether a name is a variable that a ByRef parameter can take.
  isVariable(e) {
    if (e.t !== "name" || LITERAL_NAMES.has(e.lower)) return false;
    if (this.fn && this.fn.kind === "function" && e.lower === this.fn.lower) return true;
    if (this.member(e) || (this.locals && this.locals.has(e.lower))) return true;
    return !this.names.isFunction(e.lower) && !this.builtinHere(e.lower);
  }

  // Arguments of a call. A plain variable passed to a ByRef parameter that
  // the module's procedure writes goes as a Tarn.Ref to the variable.
  callArgs(target, list) {
    const writes = target.t === "name" && !this.member(target) && !(this.locals && this.locals.has(target.lower)) ? this.names.writtenParams(target.lower) : null;
    if (!writes || !writes.size) return this.args(list);
    return list.map((a, i) => {
      // An element goes as a Ref to that element of the array.
      if (writes.has(i) && a.t === "apply" && a.args.length && !a.args.some((x) => x.t === "missing") &&
          ["index", "dynamic"].includes(this.applyKind(a)) && a.target.t === "name" && this.isElement(a)) {
        return `Tarn.refAt(${this.arrayBase(a)}, ${this.args(a.args)})`;
      }
      if (!writes.has(i) || !this.isVariable(a)) return wrap(this.expr(a), 3);
      if (this.isRef(a.lower)) return this.names.spell(a.lower) || a.name;  // hand our own Ref on
      const v = this.name(a, true);
      return `Tarn.ref(() => ${v}, (v) => (${v} = v))`;
    }).join(", ");
  }

  expr(e) {
    switch (e.t) {
      case "num": return [/^0[0-9]/.test(e.v) ? String(Number(e.v)) : e.v, e.v.startsWith("-") ? P.unary : P.atom];
      case "str": return [JSON.stringify(e.v), P.atom];
      case "date": return [this.dateLiteral(e), P.call];
      case "missing": return ["undefined", P.atom];
      case "name": {
        const code = this.name(e);
        // Err alone is its Number.
        if (code === "Err" && this.names.objectMember("err", "number")) return ["Err.Number", P.call];
        // A name nothing declares or assigns reads as Empty while no global
        // of that name exists (an element's id, another script's variable).
        if (this.isUnknown(e) && code === (this.names.spell(e.lower) || e.name)) return [`(typeof ${code} === "undefined" ? undefined : ${code})`, P.atom];
        return [code, P.atom];
      }
      case "paren": return this.expr(e.e);
      case "member": return [`${this.memberObject(e)}.${this.memberName(e)}`, P.call];
      case "await":
        if (!this.fn || !this.fn.async) this.error(e.line, "'Await' and 'Sleep' need an Async Sub or Function");
        return [`await ${wrap(this.expr(e.e), P.unary)}`, P.unary];
      case "new": {
        const inner = e.e.t === "apply" ? `${wrap(this.callee(e.e.target), P.call)}(${this.args(e.e.args)})` : `${wrap(this.callee(e.e), P.call)}()`;
        return [`new ${inner}`, P.call];
      }
      case "apply": {
        const kind = this.applyKind(e);
        // TypeName and VarType of a value the source makes a Double (a
        // literal beyond the Long range, a result of one): the runtime sees
        // only the number, so the translation says so.
        if (kind === "call" && e.target.t === "name" && DOUBLE_TESTS[e.target.lower] && e.args.length === 1 &&
            this.builtinHere(e.target.lower) && this.isDouble(e.args[0])) {
          return [`${DOUBLE_TESTS[e.target.lower]}(${this.args(e.args)})`, P.call];
        }
        if (kind === "call") return [`${wrap(this.callee(e.target), P.call)}(${this.callArgs(e.target, e.args)})`, P.call];
        const args = e.args.length ? ", " + this.args(e.args) : "";
        if (kind === "dynamic" && e.target.t === "member") return [`Tarn.atOf(${this.memberObject(e.target)}, ${JSON.stringify(e.target.name)}${args})`, P.call];
        if (kind === "builtinOr") {
          const builtin = TARN_CALLEES[e.target.lower] || this.names.builtinSpelling(e.target.lower);
          return [`Tarn.atOr(${this.arrayBase(e)}, ${builtin}${args})`, P.call];
        }
        return [`${subscripted("Tarn.at", e.args)}(${this.arrayBase(e)}${args})`, P.call];
      }
      case "un":
        if (e.op === "notb") return [`NOTb(${wrap(this.expr(e.e), 3)})`, P.call];
        if (e.op === "-") {
          if (!isNum(this.kind(e.e))) return [`Tarn.neg(${wrap(this.expr(e.e), 3)})`, P.call];
          const inner = wrap(this.expr(e.e), P.unary);
          return [`-${inner.startsWith("-") ? `(${inner})` : inner}`, P.unary];
        }
        return [`!${wrap(this.expr(e.e), P.unary)}`, P.unary];
      case "bin": return this.binary(e);
      default: throw new Error(`No emitter for expression ${e.t}`);
    }
  }

  // Whether the dialect types the value of an expression as a Double: a
  // literal with a point or an exponent or beyond the Long range, / and ^,
  // + - * with a Double operand, the functions that answer Doubles.
  isDouble(e) {
    switch (e.t) {
      case "num": return /[.eE]/.test(e.v) || Math.abs(Number(e.v)) > 2147483647;
      case "paren": return this.isDouble(e.e);
      case "un": return e.op === "-" && this.isDouble(e.e);
      case "bin":
        // (A result that is no number, Null or a date, keeps its own type.)
        if (e.op === "/" || e.op === "^") return true;
        return ["+", "-", "*"].includes(e.op) && (this.isDouble(e.l) || this.isDouble(e.r));
      case "apply": {
        const t = e.target;
        if (t.t !== "name" || !this.builtinHere(t.lower) || e.args.length < 1) return false;
        if (DOUBLE_RESULTS.has(t.lower)) return true;
        return ["abs", "int", "fix", "round"].includes(t.lower) && this.isDouble(e.args[0]);
      }
      default: return false;
    }
  }

  // #...# is read here, so the runtime only builds the local date.
  dateLiteral(e) {
    const parts = parseDateLiteral(e.v);
    if (!parts) {
      this.error(e.line, `Invalid date literal '#${e.v}#'`);
      return "undefined";
    }
    const [y, ...rest] = parts;
    return `Tarn.dateLiteral(${[y === null ? "undefined" : y, ...rest].join(", ")})`;
  }

  withVar() {
    return this.withs[this.withs.length - 1] || "_with";
  }

  args(list) {
    return list.map((a) => wrap(this.expr(a), 3)).join(", ");
  }

  binary(e) {
    if (e.op === "&") return [`Tarn.cat(${this.args(joined(e))})`, P.call];
    const kl = this.kind(e.l), kr = this.kind(e.r);
    const numbers = isNum(kl) && isNum(kr), texts = kl === "str" && kr === "str";
    const operands = () => `${wrap(this.expr(e.l), 3)}, ${wrap(this.expr(e.r), 3)}`;
    const runtime = (fn) => [`${fn}(${operands()})`, P.call];
    const plain = (js, prec) => [`${wrap(this.expr(e.l), prec)} ${js} ${wrap(this.expr(e.r), prec + 1)}`, prec];
    const divisor = literalNumber(e.r);
    switch (e.op) {
      // + joins texts and counts True as -1, dates add days: only known
      // numbers (or two known texts) use JavaScript's operator.
      case "+": return numbers || texts ? plain("+", P.add) : runtime("Tarn.add");
      case "-": return numbers ? plain("-", P.add) : runtime("Tarn.sub");
      // * and / take BASIC operands (a text that is no number is error 13);
      // dividing by zero is error 11.
      case "*": return numbers ? plain("*", P.mul) : runtime("Tarn.mul");
      case "/": return numbers && divisor !== null && divisor !== 0 ? plain("/", P.mul) : runtime("Tarn.div");
      case "^": return runtime(numbers ? "Math.pow" : "Tarn.pow");
      // \ and Mod round their operands half to even first: whole numbers
      // by a whole divisor other than zero need no rounding.
      case "\\":
        if (kl === "int" && kr === "int" && divisor !== null && divisor !== 0) return [`Math.trunc(${plain("/", P.mul)[0]})`, P.call];
        return runtime("Tarn.idiv");
      case "mod":
        if (kl === "int" && kr === "int" && divisor !== null && divisor !== 0) return plain("%", P.mul);
        return runtime("Tarn.mod");
      // = and <> compare dates by value and texts with numbers as BASIC
      // does, < and the others order Empty and texts as BASIC does: values
      // of one known kind compare as they are.
      case "=": case "<>":
        if (numbers || texts || (kl === "bool" && kr === "bool")) return plain(e.op === "=" ? "===" : "!==", P.eq);
        return e.op === "=" ? runtime("Tarn.eq") : [`!Tarn.eq(${operands()})`, P.unary];
      case "<": case ">": case "<=": case ">=":
        if (numbers || texts) return plain(e.op, P.rel);
        return runtime(ORDER[e.op]);
      case "xor": case "eqv":
        return [`!${wrap(this.expr(e.l), P.unary)} ${e.op === "xor" ? "!=" : "=="} !${wrap(this.expr(e.r), P.unary)}`, P.eq];
      default: break;
    }
    if (RUNTIME_OPERATORS[e.op]) return runtime(RUNTIME_OPERATORS[e.op]);
    const op = BINARY[e.op];
    if (!op) throw new Error(`No emitter for operator ${e.op}`);
    return plain(op[0], op[1]);
  }

  // What is known of an expression's value before the program runs
  // (kinds.js), kept on the node for the typed names in force, so that a
  // long chain of operators is not walked again at every level.
  kind(e) {
    const typed = this.typed || NO_TYPES;
    if (this.analysing) return this.kindNow(e);
    if (e.kindFor === typed) return e.kindIs;
    const k = this.kindNow(e);
    e.kindFor = typed;
    e.kindIs = k;
    return k;
  }

  kindNow(e) {
    switch (e.t) {
      case "num": return /^\d+$/.test(e.v) && Number.isSafeInteger(Number(e.v)) ? "int" : "num";
      case "str": return "str";
      case "paren": return this.kind(e.e);
      case "name": {
        if (e.lower === "true" || e.lower === "false") return "bool";
        if (this.isRef(e.lower) || this.member(e)) return null;
        const local = this.locals && this.locals.has(e.lower);
        if (local) return this.typed && this.typed.has(e.lower) ? this.typed.get(e.lower) : null;
        if (this.fn && this.fn.kind === "function" && e.lower === this.fn.lower) return null;
        // Outside procedures: the module's variables that hold numbers.
        if (!this.fn && !this.cls && this.typed && this.typed.has(e.lower)) return this.typed.get(e.lower);
        const c = this.names.constKind(e.lower);
        if (c) return c;
        if (!this.names.isDeclared(e.lower) && !this.isVariableHere(e.lower) && this.names.isBuiltinFunction(e.lower)) return builtinKind(e.lower, []);
        return null;
      }
      case "un": {
        const k = this.kind(e.e);
        if (e.op === "-") return isNum(k) ? k : null;
        if (e.op === "notb") return "int";
        return k === "bool" ? "bool" : null;
      }
      case "bin":
        if (e.op === "and" || e.op === "or") return this.kind(e.l) === "bool" && this.kind(e.r) === "bool" ? "bool" : null;
        return binaryKind(e.op, this.kind(e.l), this.kind(e.r));
      case "apply": {
        const t = e.target;
        if (t.t !== "name" || (this.locals && this.locals.has(t.lower)) || !this.builtinHere(t.lower)) return null;
        return builtinKind(t.lower, e.args.map((a) => (a.t === "missing" ? null : this.kind(a))));
      }
      default: return null;
    }
  }
}

// The parts that a & b & c joins.
function joined(e) {
  return e.t === "bin" && e.op === "&" ? [...joined(e.l), ...joined(e.r)] : [e];
}

// Names that stand for values, not variables.
const LITERAL_NAMES = new Set(["true", "false", "nothing", "null", "empty", "me"]);


const MONTH_WORD = /^(jan(uary)?|feb(ruary)?|mar(ch)?|apr(il)?|may|june?|july?|aug(ust)?|sep(t|tember)?|oct(ober)?|nov(ember)?|dec(ember)?)$/i;
const MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"];

// The parts of a date literal: [year (null: the current one), month, day,
// hour, minute, second], or null when it is no date. A date is
// month/day/year as BASIC writes it, year-month-day, or with the month's
// English name; two-digit years are 1930-2029; a time alone lies on day
// zero, 12/30/1899.
function parseDateLiteral(text) {
  let rest = text.trim().replace(/\s+/g, " ");
  let h = 0, mi = 0, sec = 0;
  const time = /(?:^| )(\d{1,2})(?::(\d{1,2}))?(?::(\d{1,2}))? ?([AaPp][Mm])?$/.exec(rest);
  const hasTime = !!time && (time[2] !== undefined || !!time[4]);
  if (hasTime) {
    h = Number(time[1]); mi = Number(time[2] || 0); sec = Number(time[3] || 0);
    if (time[4]) {
      if (h < 1 || h > 12) return null;
      h = (h % 12) + (/^p/i.test(time[4]) ? 12 : 0);
    }
    if (h > 23 || mi > 59 || sec > 59) return null;
    rest = rest.slice(0, time.index).trim();
  }
  if (!rest) return hasTime ? [1899, 12, 30, h, mi, sec] : null;
  const month = (w) => (MONTH_WORD.test(w) ? MONTHS.indexOf(w.slice(0, 3).toLowerCase()) + 1 : 0);
  let m, mo, d, yText;
  if ((m = /^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})$/.exec(rest))) [yText, mo, d] = [m[1], Number(m[2]), Number(m[3])];
  else if ((m = /^(\d{1,2})[-/.](\d{1,2})(?:[-/.](\d{1,4}))?$/.exec(rest))) [mo, d, yText] = [Number(m[1]), Number(m[2]), m[3]];
  else if ((m = /^([A-Za-z]+)\.? (\d{1,2}),? (\d{1,4})$/.exec(rest))) [mo, d, yText] = [month(m[1]), Number(m[2]), m[3]];
  else if ((m = /^(\d{1,2})[ -]([A-Za-z]+)\.?[ ,-]+(\d{1,4})$/.exec(rest))) [d, mo, yText] = [Number(m[1]), month(m[2]), m[3]];
  else return null;
  let y = null;
  if (yText !== undefined) y = Number(yText) + (yText.length <= 2 ? (Number(yText) < 30 ? 2000 : 1900) : 0);
  const days = new Date(Date.UTC(y === null ? 2000 : y, mo, 0)).getUTCDate();
  if (mo < 1 || mo > 12 || d < 1 || d > days) return null;
  return [y, mo, d, h, mi, sec];
}

// Words that run text as code, which may change any variable.
const RUNS_TEXT = new Set(["execute", "executeglobal", "eval"]);

// Statements that On Error Resume Next guards one by one.
const RESUMABLE = new Set(["Assign", "Call", "Dim", "Print", "Erase", "Await", "Sleep"]);

// TypeName and VarType of a value known to be a Double.
const DOUBLE_TESTS = table({ typename: "Tarn.doubleTypeName", vartype: "Tarn.doubleVarType" });
// Built-ins whose result is a Double for a number.
const DOUBLE_RESULTS = new Set(["cdbl", "sqr", "sin", "cos", "tan", "atn", "exp", "log", "log10"]);

// Operators the runtime provides as functions (bitwise and implication).
const RUNTIME_OPERATORS = table({ andb: "ANDb", orb: "ORb", xorb: "XORb", imp: "Imp" });

// Built-ins whose name is a JavaScript constructor: the runtime has them on Tarn.
const TARN_CALLEES = table({ date: "Tarn.Date", string: "Tarn.String", array: "Tarn.Array" });

// Statement words the runtime carries out: Execute runs code text,
// Chain moves to another application's address, WaitCursor sets the
// page's busy cursor.
const TARN_STATEMENTS = table({ execute: "Tarn.execute", chain: "Tarn.chain", waitcursor: "Tarn.waitCursor" });

// Classic event names of a Sub named {id}_{event}.
const CLASSIC_EVENTS = table({ click: "click", dblclick: "dblclick", change: "change", gotfocus: "focus", lostfocus: "blur" });

// A Sub named window_on{event} handles the window's event; one named
// {id}_Click (and the other classic names) handles the element's, attached
// once the page has loaded. {id}_on{event} is wired by the element's
// property, so nothing is added for it.
function eventWiring(name) {
  let m = /^window_on([a-z]+)$/i.exec(name);
  if (m) return `window.addEventListener(${JSON.stringify(m[1].toLowerCase())}, ${name});`;
  m = /^([A-Za-z_$][\w$]*)_([A-Za-z]+)$/.exec(name);
  if (m && CLASSIC_EVENTS[m[2].toLowerCase()] && m[1].toLowerCase() !== "window") {
    return `window.addEventListener("load", function () { var e = document.getElementById(${JSON.stringify(m[1])}); if (e) e.addEventListener(${JSON.stringify(CLASSIC_EVENTS[m[2].toLowerCase()])}, ${name}); });`;
  }
  return null;
}

// The runtime's element access for these subscripts: one or two go the
// short way (Tarn.at1, Tarn.put2...), more or a left-out one the general.
function subscripted(fn, args) {
  return (args.length === 1 || args.length === 2) && !args.some((a) => a.t === "missing") ? fn + args.length : fn;
}

// Names a procedure body uses as numbers: operands of arithmetic and
// comparisons (not of &), For bounds and indexes.
function numericUses(body) {
  const out = new Set();
  const note = (e) => { if (e && e.t === "paren") note(e.e); else if (e && e.t === "name") out.add(e.lower); };
  const visit = (n) => {
    if (!n || typeof n !== "object") return;
    if (Array.isArray(n)) { n.forEach(visit); return; }
    if (n.t === "bin" && n.op !== "&" && n.op !== "and" && n.op !== "or") { note(n.l); note(n.r); }
    else if (n.t === "un" && n.op === "-") note(n.e);
    else if (n.t === "apply") n.args.forEach(note);
    else if (n.type === "For") { note(n.from); note(n.to); note(n.step); }
    for (const k in n) if (n[k] && typeof n[k] === "object") visit(n[k]);
  };
  visit(body);
  return out;
}

// Names declared inside a procedure (its own Dim lines, also in blocks),
// and which of them are arrays.
function collectLocals(nodes, into, arrays) {
  for (const n of nodes || []) {
    // ReDim declares nothing of its own: it resizes what the name already is.
    if (n.type === "Dim" && !n.kind.startsWith("redim")) n.vars.forEach((v) => { into.add(v.lower); if (v.dims && arrays) arrays.add(v.lower); });
    collectLocals(n.body, into, arrays);
    collectLocals(n.elseBody, into, arrays);
    collectLocals(n.catchBody, into, arrays);
    collectLocals(n.finallyBody, into, arrays);
    for (const b of n.branches || []) collectLocals(b.body, into, arrays);
    for (const c of n.cases || []) collectLocals(c.body, into, arrays);
  }
}

const ARITH = table({ "*": "mul", "/": "div" });

// Whether a procedure body changes the elements of the array `name` holds,
// itself or by handing it to another procedure.
function changesElements(nodes, name) {
  let found = false;
  const isName = (e) => e && e.t === "name" && e.lower === name;
  const visit = (n) => {
    if (found || !n || typeof n !== "object") return;
    if (Array.isArray(n)) { n.forEach(visit); return; }
    if ((n.type === "Assign" || n.type === "For" || n.type === "ForEach") && n.target.t === "apply" && isName(n.target.target)) found = true;
    else if (n.type === "Call" && n.args && n.args.some(isName)) found = true;
    else if (n.t === "apply" && n.args.some(isName)) found = true;
    for (const k in n) if (n[k] && typeof n[k] === "object") visit(n[k]);
  };
  visit(nodes);
  return found;
}

// The runtime's ordering of BASIC values.
const ORDER = table({ "<": "Tarn.lt", ">": "Tarn.gt", "<=": "Tarn.le", ">=": "Tarn.ge" });


// BASIC operator: [JavaScript operator, precedence].
const BINARY = table({
  or: ["||", P.or], and: ["&&", P.and],
  "=": ["==", P.eq], "<>": ["!=", P.eq], is: ["===", P.eq],
  "<": ["<", P.rel], ">": [">", P.rel], "<=": ["<=", P.rel], ">=": [">=", P.rel],
  "+": ["+", P.add], "-": ["-", P.add],
  "*": ["*", P.mul], "/": ["/", P.mul],
});

module.exports = { Emitter, TARN_CALLEES };

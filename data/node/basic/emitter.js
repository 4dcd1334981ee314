// Writes JavaScript for the parser's tree. Statement nodes go through the
// method named by their type; expressions through expr(), which answers the
// code and its JavaScript precedence so that only needed parentheses appear.
"use strict";

const { SyntaxErr } = require("./errors");

// JavaScript operator precedence, as far as the output uses it.
const P = { or: 4, and: 5, eq: 9, rel: 10, add: 13, mul: 14, unary: 15, call: 18, atom: 19 };

const TYPE_DEFAULTS = {
  integer: "0", long: "0", single: "0", double: "0", currency: "0", byte: "0", decimal: "0",
  string: '""', boolean: "false",
};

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
    this.counter = 0;
  }

  error(line, message) {
    if (!this.fragment) this.errors.push(new SyntaxErr(line, message));
  }

  program(node) {
    const text = this.block(node.body);
    // A lone line keeps its exact end: the line check matches on it.
    return text && !this.fragment ? text + "\n" : text;
  }

  // Statements, one or more lines each; a trailing comment joins the line before it.
  block(statements) {
    const parts = [];
    for (const s of statements) {
      if (s.type === "Comment" && s.trailing && parts.length) {
        parts[parts.length - 1] += " //" + s.text;
        continue;
      }
      const code = this.statement(s);
      if (code !== null && code !== undefined) parts.push(code);
    }
    return parts.join("\n");
  }

  statement(node) {
    const method = this["emit" + node.type];
    if (!method) throw new Error(`No emitter for ${node.type}`);
    return method.call(this, node);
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
      const name = this.names.spell(v.lower) || v.name;
      if (!v.dims) { this.error(v.line, `ReDim needs the bounds of '${v.name}'`); return `${name} = [];`; }
      if (node.kind === "redim preserve" && v.dims.length === 1) return `${name}.length = ${this.size(v.dims[0])};`;
      return `${name} = ${this.newArray(v.dims)};`;
    }).join(" ");
  }

  // Dim a(10) holds 11 elements, 0 to 10.
  size(dim) {
    const n = literalNumber(dim.hi);
    return n !== null ? String(n + 1) : `${wrap(this.expr(dim.hi), P.add + 1)} + 1`;
  }

  newArray(dims) {
    if (!dims.length) return "[]";
    const [first, ...rest] = dims;
    if (!rest.length) return `new Array(${this.size(first)})`;
    return `Array.from({ length: ${this.size(first)} }, () => ${this.newArray(rest)})`;
  }

  emitProcedure(node) {
    const params = node.params.map((p) => {
      const name = this.names.spell(p.lower) || p.name;
      if (p.rest) return "..." + name;
      return p.init ? `${name} = ${wrap(this.expr(p.init), 3)}` : name;
    });
    const outer = { fn: this.fn, breakables: this.breakables, selects: this.selects };
    this.fn = { kind: node.kind, lower: node.lower };
    this.breakables = [];
    this.selects = [];
    let body;
    try {
      body = this.block(node.body);
    } finally {
      Object.assign(this, outer);
    }
    const name = this.names.spell(node.lower) || node.name;
    const lines = [`function ${name}(${params.join(", ")}) {`];
    if (node.kind === "function") lines.push("  var returnValue;");
    if (body) lines.push(indent(body));
    if (!node.open) {
      if (node.kind === "function") lines.push("  return returnValue;");
      lines.push("}");
    }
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
      if (body) lines.push(indent(body));
    });
    if (node.elseBody) {
      lines.push("} else {");
      const body = this.block(node.elseBody);
      if (body) lines.push(indent(body));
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
    if (body) lines.push(indent(body));
    if (!node.open) lines.push(tail);
    return lines.join("\n");
  }

  emitFor(node) {
    const v = this.lvalue(node.target);
    const from = wrap(this.expr(node.from), 3);
    const to = wrap(this.expr(node.to), P.rel + 1);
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
        const s = wrap(this.expr(node.step), P.rel + 1);
        test = `${s} >= 0 ? ${v} <= ${to} : ${v} >= ${to}`;
        update = `${v} += ${s}`;
      }
    }
    return this.loop(node, "for", `for (${v} = ${from}; ${test}; ${update}) {`, "}");
  }

  emitForEach(node) {
    return this.loop(node, "for", `for (${this.lvalue(node.target)} of ${wrap(this.expr(node.coll), 3)}) {`, "}");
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
    const simple = ["name", "member", "num", "str"].includes(node.expr.t) || (node.expr.t === "apply" && this.isIndex(node.expr));
    if (!simple) {
      sel = `_select${++this.counter}`;
      lines.push(`var ${sel} = ${wrap([code, prec], 3)};`);
    }
    for (const c of node.leading || []) lines.push(this.statement(c));
    this.selects.push(sel);
    let cases;
    try {
      cases = this.breakable("switch", () => node.cases.map((c) => {
        const head = this.caseHead(c.tests, sel);
        const body = this.block(c.body);
        return [head, body ? indent(body) : null, "  break;"].filter((x) => x !== null).join("\n");
      }));
    } finally {
      this.selects.pop();
    }
    lines.push(`${cases.label}switch (true) {`);
    for (const c of cases.body) lines.push(indent(c));
    if (!node.open) lines.push("}");
    return lines.join("\n");
  }

  caseHead(tests, sel) {
    if (!tests) return "default:";
    const parts = tests.map((t) => {
      if (t.kind === "range") return `${sel} >= ${wrap(this.expr(t.lo), P.rel + 1)} && ${sel} <= ${wrap(this.expr(t.hi), P.rel + 1)}`;
      const op = t.kind === "is" ? COMPARE[t.op] : "==";
      return `${sel} ${op} ${wrap(this.expr(t.value), P.rel + 1)}`;
    });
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

  emitAssign(node) {
    return `${this.lvalue(node.target)} = ${wrap(this.expr(node.value), 3)};`;
  }

  emitCall(node) {
    if (node.args) return `${wrap(this.callee(node.expr), P.call)}(${node.args.map((a) => wrap(this.expr(a), 3)).join(", ")});`;
    const e = node.expr;
    if (e.t === "apply") return `${this.expr(e)[0]};`;
    return `${wrap(this.callee(e), P.call)}();`;
  }

  // A statement-level name is a call, also the running Function's own name.
  callee(e) {
    if (e.t === "name") return [this.names.spell(e.lower) || e.name, P.atom];
    return this.expr(e);
  }

  // A closing or middle part alone (the check of one line).
  emitFragment(node) {
    switch (node.part) {
      case "end function": return "return returnValue;\n}";
      case "else": return " } else {";
      case "elseif": return `} else if (${this.cond(node.cond)}) {`;
      case "case": return this.caseHead(node.tests, this.selects[this.selects.length - 1] || "_select");
      case "loop": return node.post ? `${this.loopTest(node.post)} } while(true);` : "}";
      default: return "}";
    }
  }

  // ---- expressions ----
  cond(e) {
    return this.expr(e.t === "paren" ? e.e : e)[0];
  }

  isIndex(e) {
    return e.t === "apply" && e.target.t === "name" && this.names.isArray(e.target.lower) && !this.names.isFunction(e.target.lower);
  }

  lvalue(e) {
    if (e.t === "name") return this.name(e, true);
    if (e.t === "apply" && e.target.t === "name" && !this.names.isFunction(e.target.lower)) {
      return this.index(e);  // only an element can take a value
    }
    return this.expr(e)[0];
  }

  index(e) {
    const base = this.names.spell(e.target.lower) || e.target.name;
    return base + e.args.map((a) => `[${this.expr(a)[0]}]`).join("");
  }

  name(e) {
    switch (e.lower) {
      case "true": return "true";
      case "false": return "false";
      case "nothing": case "null": return "null";
      case "empty": return '""';
      case "me": return "this";
      default: break;
    }
    if (this.fn && this.fn.kind === "function" && e.lower === this.fn.lower) return "returnValue";
    return this.names.spell(e.lower) || e.name;
  }

  expr(e) {
    switch (e.t) {
      case "num": return [/^0[0-9]/.test(e.v) ? String(Number(e.v)) : e.v, P.atom];
      case "str": return [JSON.stringify(e.v), P.atom];
      case "date": return [`new Date(${JSON.stringify(e.v)})`, P.call];
      case "missing": return ["undefined", P.atom];
      case "name": return [this.name(e), P.atom];
      case "paren": return this.expr(e.e);
      case "member": return [`${wrap(this.expr(e.obj), P.call)}.${e.name}`, P.call];
      case "new": {
        const inner = e.e.t === "apply" ? `${wrap(this.callee(e.e.target), P.call)}(${this.args(e.e.args)})` : `${wrap(this.callee(e.e), P.call)}()`;
        return [`new ${inner}`, P.call];
      }
      case "apply": {
        if (this.isIndex(e)) return [this.index(e), P.call];
        return [`${wrap(this.callee(e.target), P.call)}(${this.args(e.args)})`, P.call];
      }
      case "un":
        if (e.op === "-") return [`-${wrap(this.expr(e.e), P.unary)}`, P.unary];
        return [`!${wrap(this.expr(e.e), P.unary)}`, P.unary];
      case "bin": return this.binary(e);
      default: throw new Error(`No emitter for expression ${e.t}`);
    }
  }

  args(list) {
    return list.map((a) => wrap(this.expr(a), 3)).join(", ");
  }

  binary(e) {
    const op = BINARY[e.op];
    if (e.op === "&") {
      // Concatenation as a string sum: "" + a + b.
      const parts = [];
      const collect = (x) => { if (x.t === "bin" && x.op === "&") { collect(x.l); collect(x.r); } else parts.push(x); };
      collect(e);
      return [['""', ...parts.map((x) => wrap(this.expr(x), P.add + 1))].join(" + "), P.add];
    }
    if (e.op === "^") return [`Math.pow(${wrap(this.expr(e.l), 3)}, ${wrap(this.expr(e.r), 3)})`, P.call];
    if (e.op === "\\") return [`Math.trunc(${wrap(this.expr(e.l), P.mul)} / ${wrap(this.expr(e.r), P.mul + 1)})`, P.call];
    if (e.op === "xor" || e.op === "eqv") {
      return [`!${wrap(this.expr(e.l), P.unary)} ${e.op === "xor" ? "!=" : "=="} !${wrap(this.expr(e.r), P.unary)}`, P.eq];
    }
    if (e.op === "imp") return [`!${wrap(this.expr(e.l), P.unary)} || ${wrap(this.expr(e.r), P.or + 1)}`, P.or];
    if (!op) throw new Error(`No emitter for operator ${e.op}`);
    return [`${wrap(this.expr(e.l), op[1])} ${op[0]} ${wrap(this.expr(e.r), op[1] + 1)}`, op[1]];
  }
}

const COMPARE = { "=": "==", "<>": "!=", "<": "<", ">": ">", "<=": "<=", ">=": ">=" };

// BASIC operator: [JavaScript operator, precedence].
const BINARY = {
  or: ["||", P.or], and: ["&&", P.and],
  "=": ["==", P.eq], "<>": ["!=", P.eq], is: ["===", P.eq],
  "<": ["<", P.rel], ">": [">", P.rel], "<=": ["<=", P.rel], ">=": [">=", P.rel],
  "+": ["+", P.add], "-": ["-", P.add],
  "*": ["*", P.mul], "/": ["/", P.mul], mod: ["%", P.mul],
};

module.exports = { Emitter, indent };

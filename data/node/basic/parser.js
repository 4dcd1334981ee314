// Recursive-descent parser: tokens to a tree of statement and expression
// nodes. Each statement kind is one method named by its first word in
// STATEMENTS, so a new statement is a new entry and a new method.
//
// Fragment mode serves the check of one line: a block opener without its end
// is kept open, and a lone closing or middle part ("End If", "Else", "Case 2",
// "Loop Until x") becomes a Fragment node that the emitter writes alone.
"use strict";

const L = require("./lexer");
const { SyntaxErr } = require("./errors");
const { table } = require("./words");

// Statement words that end or split an enclosing block.
const CLOSERS = new Set([
  "end if", "end sub", "end function", "end select", "next", "loop", "wend",
  "else", "elseif", "case", "end class", "end property", "end with", "end try", "catch", "finally",
]);

// Limits no real program comes near; past them the translator would run out
// of stack.
const MAX_BLOCK_DEPTH = 200;      // blocks inside blocks
const MAX_EXPR_DEPTH = 100;       // parentheses and calls inside each other
const MAX_OPERATORS = 1000;       // operators in one expression

// Words that may stand before Dim, Sub, Function and Const.
const MODIFIERS = new Set(["public", "private", "global", "friend", "static", "shared"]);

class Parser {
  constructor(tokens, options = {}) {
    this.tokens = tokens;
    this.pos = 0;
    this.fragment = !!options.fragment;
    this.errors = [];
    this.stops = [];  // the closer words every open block accepts, innermost last
    this.pendingNext = null;  // loops still to close by the names of one Next: { count, line }
    this.exprDepth = 0;       // expressions being read inside each other
    this.operators = 0;       // operators of the outermost one so far
    this.projectProcedures = options.procedures || new Set();  // the project's Subs and Functions, lower case
    this.moduleProcedures = null;
    this.classProcedures = [];  // the methods of the Classes being read
  }

  // ---- token helpers ----
  get tok() { return this.tokens[this.pos]; }
  peek(k = 0) { return this.tokens[Math.min(this.pos + k, this.tokens.length - 1)]; }
  next() { const t = this.tok; if (t.kind !== L.EOF) this.pos++; return t; }
  isWord(word, k = 0) { const t = this.peek(k); return t.kind === L.ID && t.lower === word; }
  isOp(op, k = 0) { const t = this.peek(k); return t.kind === L.OP && t.value === op; }
  acceptWord(word) { if (this.isWord(word)) { this.next(); return true; } return false; }
  acceptOp(op) { if (this.isOp(op)) { this.next(); return true; } return false; }
  fail(message, token = this.tok) { throw new SyntaxErr(token.line, message); }
  expectWord(word, shown) { if (!this.acceptWord(word)) this.fail(`Expected '${shown}'${this.found()}`); }
  expectOp(op) { if (!this.acceptOp(op)) this.fail(`Expected '${op}'${this.found()}`); }
  found() {
    const t = this.tok;
    if (t.kind === L.NL || t.kind === L.EOF || t.kind === L.COMMENT) return " before the end of the statement";
    return ` but found '${t.kind === L.STR ? '"' + t.value + '"' : t.value}'`;
  }
  identifier(what = "a name") {
    const t = this.tok;
    if (t.kind !== L.ID) this.fail(`Expected ${what}${this.found()}`);
    this.next();
    return t;
  }
  atEnd() {
    const t = this.tok;
    return t.kind === L.NL || t.kind === L.EOF || t.kind === L.COMMENT || (t.kind === L.OP && t.value === ":");
  }
  // The end of a statement inside a one-line If too: before its Else or End If.
  endsInline() {
    return this.atEnd() || this.isWord("else") || (this.isWord("end") && this.isWord("if", 1));
  }
  // "end if" for End If, else the first word of the statement in lower case.
  signature() {
    const t = this.tok;
    if (t.kind !== L.ID) return "";
    if (t.lower === "end" && this.peek(1).kind === L.ID) return "end " + this.peek(1).lower;
    return t.lower;
  }
  skipStatement() {
    while (!this.atEnd()) this.next();
  }

  // ---- program and bodies ----
  parseProgram() {
    const { body } = this.parseBody(new Set(), null);
    return { type: "Program", body };
  }

  // Statements until one whose signature is in `stops` (not consumed), or the end.
  // Answers the body and the signature that ended it ("" at the end of input).
  parseBody(stops, owner) {
    const body = [];
    if (this.stops.length >= MAX_BLOCK_DEPTH) this.fail(`Blocks nested more than ${MAX_BLOCK_DEPTH} deep`);
    this.stops.push(stops);
    try {
      for (;;) {
        if (this.pendingNext) {
          // The rest of "Next j, i": each further name closes one more loop.
          if (stops.has("next")) { this.pendingNext.count--; if (!this.pendingNext.count) this.pendingNext = null; return { body, stop: "next", shared: true }; }
          if (!this.stops.some((s) => s.has("next"))) {
            this.errors.push(new SyntaxErr(this.pendingNext.line, "'Next' without a matching opening statement"));
            this.pendingNext = null;
          } else {
            return { body, stop: "" };
          }
        }
        const t = this.tok;
        if (t.kind === L.EOF) return { body, stop: "" };
        if (t.kind === L.NL || (t.kind === L.OP && t.value === ":")) { this.next(); continue; }
        if (t.kind === L.COMMENT) {
          const prev = this.tokens[this.pos - 1];
          body.push({ type: "Comment", line: t.line, text: t.value, trailing: !!prev && prev.kind !== L.NL && prev.line === t.line });
          this.next();
          continue;
        }
        const sig = this.signature();
        if (stops.has(sig)) return { body, stop: sig };
        if (CLOSERS.has(sig)) {
          if (this.stops.some((s) => s.has(sig))) {
            // Belongs to an outer block: this one lacks its end.
            return { body, stop: "" };
          }
          const start = this.pos;
          try {
            if (!this.fragment) this.fail(`'${this.tok.value}${sig.startsWith("end ") ? " " + this.peek(1).value : ""}' without a matching opening statement`);
            body.push(this.parseFragment(sig));
            this.endOfStatement();
          } catch (e) {
            this.recover(e, start);
          }
          continue;
        }
        const start = this.pos;
        try {
          const node = this.parseStatement();
          if (node) body.push(node);
          // A block left open stopped at an outer block's closing word, which is not its to check.
          if (!node || !node.open) this.endOfStatement();
        } catch (e) {
          this.recover(e, start);
        }
      }
    } finally {
      this.stops.pop();
    }
  }

  recover(e, start) {
    if (!(e instanceof SyntaxErr)) throw e;
    this.errors.push(e);
    if (this.pos === start) this.next();  // always move on
    this.skipStatement();
  }

  endOfStatement() {
    if (!this.atEnd()) this.fail(`Expected the end of the statement${this.found()}`);
  }

  // A block's body up to one of `ends`; reports a missing end (in fragment
  // mode the block simply stays open). Answers { body, stop }.
  blockBody(ends, opener, what, endText) {
    const r = this.parseBody(new Set(ends), opener);
    if (!r.stop) {
      if (!this.fragment || this.tok.kind !== L.EOF) {
        this.errors.push(new SyntaxErr(opener.line, `'${what}' without '${endText}'`));
      }
      r.open = true;
    }
    return r;
  }

  parseStatement() {
    const t = this.tok;
    if (t.kind === L.JS) { this.next(); return { type: "JsBlock", line: t.line, code: t.value }; }
    if (t.kind === L.ID) {
      let word = t.lower;
      if (MODIFIERS.has(word) && this.peek(1).kind === L.ID) {
        const after = this.peek(1).lower;
        if (["sub", "function", "dim", "const", "property", "class", "async", "default"].includes(after)) { this.next(); word = after; }
        else if (this.peek(1).kind === L.ID) { this.next(); return this.parseDim("dim", t); }  // Public x
      }
      // Default Sub, Function or Property Get: the member an object of a
      // Class stands for where a value is expected, and obj(i) calls.
      if (word === "default" && this.peek(1).kind === L.ID && ["sub", "function", "property"].includes(this.peek(1).lower)) {
        const d = this.next();
        const node = this[STATEMENTS[this.tok.lower]](this.next());
        if (node.access && node.access !== "get") this.errors.push(new SyntaxErr(d.line, `'Default' takes a Property Get, a Function or a Sub, not a Property ${node.access === "let" ? "Let" : "Set"}`));
        else node.isDefault = true;
        return node;
      }
      // A statement word that the module (or the project) names a Sub or
      // Function of its own is a call of that procedure.
      if (CALLABLE_STATEMENTS.has(word) && this.ownProcedures().has(word)) return this.parseSimple();
      const method = STATEMENTS[word];
      if (method) return this[method](this.next());
    }
    return this.parseSimple();
  }

  // The procedures a statement word may name here: the module's own Subs
  // and Functions (and the project's), inside a Class its methods.
  ownProcedures() {
    if (this.classProcedures.length) return this.classProcedures[this.classProcedures.length - 1];
    if (!this.moduleProcedures) this.moduleProcedures = new Set([...this.procedureNames(0, false), ...this.projectProcedures]);
    return this.moduleProcedures;
  }

  // The names of Subs and Functions from token `from` on: outside Classes,
  // or (inClass) those of the Class up to its End Class.
  procedureNames(from, inClass) {
    const out = new Set();
    let depth = 0;
    for (let i = from; i < this.tokens.length; i++) {
      const prev = this.tokens[i - 1];
      if (i > 0 && prev.kind !== L.NL && !(prev.kind === L.OP && prev.value === ":")) continue;
      let k = i;
      const word = (at) => (this.tokens[at] && this.tokens[at].kind === L.ID ? this.tokens[at].lower : "");
      if (word(k) === "end" && word(k + 1) === "class") { if (inClass && !depth) break; depth--; continue; }
      if (word(k) === "class") { depth++; continue; }
      while (MODIFIERS.has(word(k)) || word(k) === "default" || word(k) === "async") k++;
      if ((word(k) === "sub" || word(k) === "function") && this.tokens[k + 1].kind === L.ID && (inClass ? !depth : depth <= 0)) out.add(this.tokens[k + 1].lower);
    }
    return out;
  }

  // ---- declarations ----
  parseDim(kind, first) {
    if (kind !== "const" && this.isWord("preserve")) { this.next(); kind = "redim preserve"; }
    const vars = [];
    do {
      const name = this.identifier("a variable name");
      const v = { name: name.value, lower: name.lower, line: name.line, dims: null, init: null, type: null };
      if (this.acceptOp("(")) {
        v.dims = [];
        if (!this.isOp(")")) {
          do {
            let lo = null, hi = this.parseExpr();
            if (this.acceptWord("to")) { lo = hi; hi = this.parseExpr(); }
            v.dims.push({ lo, hi });
          } while (this.acceptOp(","));
        }
        this.expectOp(")");
      }
      if (this.acceptWord("as")) {
        if (this.acceptWord("new")) v.isNew = true;
        v.type = this.identifier("a type name").lower;
        while (this.acceptOp(".")) v.type = this.identifier("a type name").lower;
      }
      if (this.acceptOp("=")) v.init = this.parseExpr();
      else if (kind === "const") this.fail(`Expected '='${this.found()}`);
      vars.push(v);
    } while (this.acceptOp(","));
    return { type: "Dim", kind, line: first.line, vars };
  }

  stmt_dim(t) { return this.parseDim("dim", t); }
  stmt_redim(t) { return this.parseDim("redim", t); }
  stmt_const(t) { return this.parseDim("const", t); }

  stmt_option(t) {
    const explicit = this.isWord("explicit");
    this.skipStatement();
    return { type: "Option", line: t.line, explicit };
  }

  parseParams() {
    const params = [];
    if (!this.acceptOp("(")) return params;
    if (this.acceptOp(")")) return params;
    do {
      const p = { byRef: false, byVal: false, optional: false, rest: false, isArray: false, init: null };
      for (;;) {
        if (this.acceptWord("byval")) { p.byVal = true; continue; }
        if (this.acceptWord("byref")) { p.byRef = true; continue; }
        if (this.acceptWord("optional")) { p.optional = true; continue; }
        if (this.acceptWord("paramarray")) { p.rest = true; continue; }
        break;
      }
      const name = this.identifier("a parameter name");
      p.name = name.value;
      p.lower = name.lower;
      if (this.acceptOp("(")) { this.expectOp(")"); p.isArray = true; }
      if (this.acceptWord("as")) this.identifier("a type name");
      if (this.acceptOp("=")) p.init = this.parseExpr();
      params.push(p);
    } while (this.acceptOp(","));
    this.expectOp(")");
    return params;
  }

  parseProcedure(kind, t, isAsync = false) {
    const name = this.identifier(`the ${kind}'s name`);
    // A word the parser reads as a statement could never call it.
    if (RESERVED_NAMES.has(name.lower)) this.errors.push(new SyntaxErr(name.line, `'${name.value}' is a keyword of BASIC and cannot name a ${kind === "sub" ? "Sub" : "Function"}`));
    const params = this.parseParams();
    if (kind === "function" && this.acceptWord("as")) this.identifier("a type name");
    const node = { type: "Procedure", kind, line: t.line, name: name.value, lower: name.lower, params, body: [], async: isAsync };
    const end = "end " + kind;
    const r = this.blockBody([end], t, kind === "sub" ? "Sub" : "Function", kind === "sub" ? "End Sub" : "End Function");
    node.body = r.body;
    node.open = !!r.open;
    if (r.stop === end) { this.next(); this.next(); }
    return node;
  }

  stmt_sub(t) { return this.parseProcedure("sub", t); }
  stmt_function(t) { return this.parseProcedure("function", t); }

  stmt_async(t) {
    const kind = this.identifier("Sub or Function after 'Async'");
    if (kind.lower !== "sub" && kind.lower !== "function") this.fail("Expected Sub or Function after 'Async'", kind);
    return this.parseProcedure(kind.lower, t, true);
  }

  // Property Get/Let/Set Name(...) ... End Property, inside a Class.
  stmt_property(t) {
    const access = this.identifier("Get, Let or Set");
    if (!["get", "let", "set"].includes(access.lower)) this.fail("Expected Get, Let or Set after 'Property'", access);
    const name = this.identifier("the property's name");
    const params = this.parseParams();
    // A Let or Set is a JavaScript setter, which takes the value alone.
    if (access.lower !== "get" && params.length !== 1) {
      const shown = `Property ${access.lower === "let" ? "Let" : "Set"} ${name.value}`;
      this.errors.push(new SyntaxErr(t.line, params.length ? `'${shown}' takes the value alone: parameters before it are not supported` : `'${shown}' needs a parameter for the value`));
    }
    if (this.acceptWord("as")) this.identifier("a type name");
    const r = this.blockBody(["end property"], t, "Property", "End Property");
    if (r.stop) { this.next(); this.next(); }
    return { type: "Procedure", kind: access.lower === "get" ? "function" : "sub", access: access.lower, line: t.line,
      name: name.value, lower: name.lower, params, body: r.body, open: !!r.open };
  }

  stmt_class(t) {
    const name = this.identifier("the class's name");
    this.classProcedures.push(this.procedureNames(this.pos, true));
    let r;
    try {
      r = this.blockBody(["end class"], t, "Class", "End Class");
    } finally {
      this.classProcedures.pop();
    }
    if (r.stop) { this.next(); this.next(); }
    for (const m of r.body) {
      if (!["Dim", "Procedure", "Comment"].includes(m.type)) this.errors.push(new SyntaxErr(m.line, "A Class holds only variables, Subs, Functions and Properties"));
    }
    return { type: "Class", line: t.line, name: name.value, lower: name.lower, body: r.body, open: !!r.open };
  }

  stmt_with(t) {
    const node = { type: "With", line: t.line, expr: this.parseExpr() };
    const r = this.blockBody(["end with"], t, "With", "End With");
    node.body = r.body;
    node.open = !!r.open;
    if (r.stop) { this.next(); this.next(); }
    return node;
  }

  stmt_try(t) {
    const node = { type: "Try", line: t.line, catchName: null, catchBody: null, finallyBody: null };
    let r = this.blockBody(["catch", "finally", "end try"], t, "Try", "End Try");
    node.body = r.body;
    if (r.stop === "catch") {
      this.next();
      if (!this.atEnd()) {
        const n = this.identifier("the error's name");
        node.catchName = n.value;
        if (this.acceptWord("as")) this.identifier("a type name");
      }
      r = this.blockBody(["finally", "end try"], t, "Try", "End Try");
      node.catchBody = r.body;
    }
    if (r.stop === "finally") {
      this.next();
      r = this.blockBody(["end try"], t, "Try", "End Try");
      node.finallyBody = r.body;
    }
    if (r.stop === "end try") { this.next(); this.next(); }
    node.open = !!r.open;
    return node;
  }

  // On Error Resume Next / On Error GoTo 0.
  stmt_on(t) {
    this.expectWord("error", "Error");
    if (this.acceptWord("resume")) {
      this.expectWord("next", "Next");
      return { type: "OnError", line: t.line, resume: true };
    }
    if (this.acceptWord("goto")) {
      const target = this.tok;
      if (target.kind === L.NUM && Number(target.value) === 0) { this.next(); return { type: "OnError", line: t.line, resume: false }; }
      this.fail("Only 'On Error GoTo 0' is supported, not a jump to a label");
    }
    this.fail(`Expected 'Resume Next' or 'GoTo 0'${this.found()}`);
  }

  stmt_await(t) {
    return { type: "Await", line: t.line, expr: this.parseExpr() };
  }

  stmt_sleep(t) {
    return { type: "Sleep", line: t.line, expr: this.parseExpr() };
  }

  // Print a; b, c: ";" joins, "," puts a tab between.
  stmt_print(t) {
    const items = [];
    // "If c Then Print a Else ..." ends the items at Else.
    while (!this.endsInline()) {
      if (this.acceptOp(";")) continue;
      if (this.acceptOp(",")) { items.push({ t: "str", v: "\t" }); continue; }
      items.push(this.parseExpr());
    }
    return { type: "Print", line: t.line, items };
  }

  // Throw value raises it; a lone Throw inside Catch raises the caught error again.
  stmt_throw(t) {
    return { type: "Throw", line: t.line, expr: this.endsInline() ? null : this.parseExpr() };
  }

  stmt_erase(t) {
    const names = [];
    do { names.push(this.identifier("an array's name")); } while (this.acceptOp(","));
    return { type: "Erase", line: t.line, names: names.map((n) => ({ name: n.value, lower: n.lower })) };
  }

  // ---- control flow ----
  stmt_if(t) {
    const cond = this.parseExpr();
    if (!this.acceptWord("then")) {
      // Read the block all the same, so its End If is not reported too.
      if (!this.atEnd()) this.fail(`Expected 'Then'${this.found()}`);
      this.errors.push(new SyntaxErr(t.line, "Expected 'Then' after the condition of 'If'"));
    }
    if (!this.atEnd()) return this.parseOneLineIf(t, cond);
    const node = { type: "If", line: t.line, branches: [], elseBody: null, oneLine: false };
    let r = this.blockBody(["elseif", "else", "end if"], t, "If", "End If");
    node.branches.push({ cond, body: r.body });
    while (r.stop === "elseif") {
      const et = this.next();
      const c = this.parseExpr();
      this.expectWord("then", "Then");
      r = this.blockBody(["elseif", "else", "end if"], et, "ElseIf", "End If");
      node.branches.push({ cond: c, body: r.body, line: et.line });
    }
    if (r.stop === "else") {
      this.next();
      r = this.blockBody(["end if"], t, "If", "End If");
      node.elseBody = r.body;
    }
    if (r.stop === "end if") { this.next(); this.next(); }
    node.open = !!r.open;
    return node;
  }

  // If c Then s1 : s2 [Else s3 : s4] [End If], all on one line.
  parseOneLineIf(t, cond) {
    const node = { type: "If", line: t.line, branches: [{ cond, body: [] }], elseBody: null, oneLine: true };
    let body = node.branches[0].body;
    for (;;) {
      if (this.acceptOp(":")) continue;
      const k = this.tok;
      if (k.kind === L.NL || k.kind === L.EOF || k.kind === L.COMMENT) break;
      if (this.isWord("else") && body !== node.elseBody) {
        this.next();
        node.elseBody = body = [];
        continue;
      }
      if (this.isWord("end") && this.isWord("if", 1)) { this.next(); this.next(); break; }
      const s = this.parseStatement();
      if (s) body.push(s);
      if (!this.endsInline()) this.fail(`Expected the end of the statement${this.found()}`);
    }
    return node;
  }

  stmt_for(t) {
    if (this.acceptWord("each")) {
      const v = this.assignable(this.parsePostfix(), t);
      this.expectWord("in", "In");
      const coll = this.parseExpr();
      const node = { type: "ForEach", line: t.line, target: v, coll };
      return this.loopBody(node, t, "For Each");
    }
    const target = this.assignable(this.parsePostfix(), t);
    this.expectOp("=");
    const from = this.parseExpr();
    this.expectWord("to", "To");
    const to = this.parseExpr();
    const step = this.acceptWord("step") ? this.parseExpr() : null;
    const node = { type: "For", line: t.line, target, from, to, step };
    return this.loopBody(node, t, "For");
  }

  loopBody(node, t, what) {
    const r = this.blockBody(["next"], t, what, "Next");
    node.body = r.body;
    node.open = !!r.open;
    if (r.stop === "next" && !r.shared) {
      const t = this.next();
      // Next j, i closes this loop and, name by name, the loops around it.
      if (!this.atEnd()) {
        this.parsePostfix();
        let more = 0;
        while (this.acceptOp(",")) { this.parsePostfix(); more++; }
        if (more) this.pendingNext = { count: more, line: t.line };
      }
    }
    return node;
  }

  // While/Until after Do or Loop.
  parseLoopCondition() {
    if (this.acceptWord("while")) return { until: false, cond: this.parseExpr() };
    if (this.acceptWord("until")) return { until: true, cond: this.parseExpr() };
    return null;
  }

  stmt_do(t) {
    const node = { type: "Do", line: t.line, pre: this.parseLoopCondition(), post: null };
    const r = this.blockBody(["loop"], t, "Do", "Loop");
    node.body = r.body;
    node.open = !!r.open;
    if (r.stop === "loop") {
      this.next();
      node.post = this.parseLoopCondition();
      if (node.pre && node.post) this.fail("A Do loop takes its condition at one end only");
    }
    return node;
  }

  stmt_while(t) {
    const node = { type: "While", line: t.line, cond: this.parseExpr() };
    const r = this.blockBody(["wend", "end while"], t, "While", "Wend");
    node.body = r.body;
    node.open = !!r.open;
    if (r.stop === "wend") this.next();
    else if (r.stop === "end while") { this.next(); this.next(); }
    return node;
  }

  parseCaseTests() {
    if (this.acceptWord("else")) return null;
    const tests = [];
    do {
      if (this.acceptWord("is")) {
        const op = this.tok;
        if (op.kind !== L.OP || !["=", "<>", "<", ">", "<=", ">="].includes(op.value)) this.fail(`Expected a comparison after 'Is'${this.found()}`);
        this.next();
        tests.push({ kind: "is", op: op.value, value: this.parseExpr() });
        continue;
      }
      const a = this.parseExpr();
      if (this.acceptWord("to")) tests.push({ kind: "range", lo: a, hi: this.parseExpr() });
      else tests.push({ kind: "value", value: a });
    } while (this.acceptOp(","));
    return tests;
  }

  stmt_select(t) {
    this.acceptWord("case");
    const node = { type: "Select", line: t.line, expr: this.parseExpr(), cases: [] };
    const ends = ["case", "end select"];
    // Only comments may stand before the first Case.
    let r = this.blockBody(ends, t, "Select Case", "End Select");
    for (const s of r.body) if (s.type !== "Comment") this.errors.push(new SyntaxErr(s.line, "Statements before the first Case"));
    node.leading = r.body.filter((s) => s.type === "Comment");
    while (r.stop === "case") {
      const ct = this.next();
      const tests = this.parseCaseTests();
      if (!tests && node.cases.some((c) => !c.tests)) this.errors.push(new SyntaxErr(ct.line, "A second 'Case Else'"));
      this.endOfStatement();
      r = this.blockBody(ends, t, "Select Case", "End Select");
      node.cases.push({ line: ct.line, tests, body: r.body });
    }
    node.open = !!r.open;
    if (r.stop === "end select") { this.next(); this.next(); }
    return node;
  }

  stmt_exit(t) {
    const what = this.identifier("what to leave (Sub, Function, For, Do or While)");
    if (!["sub", "function", "for", "do", "while"].includes(what.lower)) this.fail(`Cannot leave '${what.value}'`, what);
    return { type: "Exit", line: t.line, what: what.lower };
  }

  stmt_call(t) {
    const e = this.parsePostfix();
    return { type: "Call", line: t.line, expr: e, args: null };
  }

  stmt_set(t) { return this.parseAssignment(t, true); }
  stmt_let(t) { return this.parseAssignment(t, false); }

  parseAssignment(t, isSet) {
    const target = this.assignable(this.parsePostfix(), t);
    this.expectOp("=");
    return { type: "Assign", line: t.line, target, value: this.parseExpr(), set: isSet };
  }

  // What can take a value: a variable, an element, a member.
  assignable(target, t) {
    if (!["name", "member", "apply"].includes(target.t)) this.fail("Expected a variable, an element or a member to assign to", t);
    return target;
  }

  // A closing or middle part alone on its line (fragment mode).
  parseFragment(sig) {
    const t = this.next();
    const node = { type: "Fragment", line: t.line, part: sig };
    if (sig.startsWith("end ")) this.next();
    else if (sig === "elseif") { node.cond = this.parseExpr(); this.expectWord("then", "Then"); }
    else if (sig === "case") node.tests = this.parseCaseTests();
    else if (sig === "loop") node.post = this.parseLoopCondition();
    else if (sig === "next" && !this.atEnd()) { this.parsePostfix(); while (this.acceptOp(",")) this.parsePostfix(); }
    else if (sig === "catch" && !this.atEnd()) { node.catchName = this.identifier("the error's name").value; if (this.acceptWord("as")) this.identifier("a type name"); }
    return node;
  }

  // Assignment, or a call with or without parentheses.
  parseSimple() {
    const t = this.tok;
    if (t.kind !== L.ID && !(t.kind === L.OP && t.value === "." && this.peek(1).kind === L.ID)) this.fail(`Expected a statement${this.found()}`);
    const start = this.pos;
    const target = this.parsePostfix();
    if (this.acceptOp("=")) return { type: "Assign", line: t.line, target: this.assignable(target, t), value: this.parseExpr(), set: false };
    if (this.endsInline()) {
      // "Foo(a)" as a statement: the parentheses belong to the argument,
      // which BASIC then passes by value.
      if (target.t === "apply" && target.args.length === 1 && target.args[0].t !== "missing") target.args[0] = { t: "paren", e: target.args[0] };
      return { type: "Call", line: t.line, expr: target, args: null };
    }
    // Foo a, b: a call without parentheses. Read again after the name, so
    // that "Foo (a), b" takes (a) as its first argument.
    this.pos = start;
    let callee = this.parsePrimary();
    for (;;) {
      if (this.isOp(".")) {
        this.next();
        const m = this.identifier("a member name");
        callee = { t: "member", obj: callee, name: m.value, lower: m.lower };
        continue;
      }
      if (this.isOp("(")) {
        // a(1).Show x keeps a(1); the last group before the arguments is one.
        const save = this.pos;
        const applied = this.parseApply(callee);
        if (this.isOp(".") || this.isOp("(")) { callee = applied; continue; }
        this.pos = save;
      }
      break;
    }
    // An argument left out ("MsgBox "Saved",, "Title"") is missing, as in parentheses.
    const args = [];
    do {
      args.push(this.isOp(",") || (args.length && this.endsInline()) ? { t: "missing" } : this.parseExpr());
    } while (this.acceptOp(","));
    return { type: "Call", line: t.line, expr: callee, args };
  }

  // ---- expressions, lowest precedence first ----
  parseExpr() {
    const outer = this.exprDepth === 0;
    if (outer) this.operators = 0;
    if (++this.exprDepth > MAX_EXPR_DEPTH) { this.exprDepth = 0; this.fail(`Expression nested more than ${MAX_EXPR_DEPTH} deep`); }
    try {
      return this.parseBinary(0);
    } finally {
      this.exprDepth = Math.max(0, this.exprDepth - 1);
    }
  }

  // Every operator of an expression counts against its limit.
  counted(node) {
    if (++this.operators > MAX_OPERATORS) this.fail(`Expression with more than ${MAX_OPERATORS} operators`);
    return node;
  }

  parseBinary(level) {
    if (level >= BINARY.length) return this.parseUnary();
    if (BINARY[level] === "not") {
      if (this.acceptWord("not")) return this.counted({ t: "un", op: "not", e: this.parseBinary(level) });
      if (this.acceptWord("notb")) return this.counted({ t: "un", op: "notb", e: this.parseBinary(level) });
      return this.parseBinary(level + 1);
    }
    let l = this.parseBinary(level + 1);
    for (;;) {
      const op = this.binaryOp(BINARY[level]);
      if (!op) return l;
      const r = this.parseBinary(level + 1);
      l = this.counted({ t: "bin", op, l, r });
    }
  }

  // The operator of this level at the current token, consumed; or null.
  binaryOp(ops) {
    const t = this.tok;
    for (const op of ops) {
      if (/^[a-z]/.test(op) ? t.kind === L.ID && t.lower === op : t.kind === L.OP && t.value === op) {
        this.next();
        return op;
      }
    }
    return null;
  }

  parseUnary() {
    if (this.acceptOp("-")) return this.counted({ t: "un", op: "-", e: this.parseUnary() });
    // After an operator ("1 + NOTb 0") Not takes what its own level would.
    if (this.acceptWord("not")) return this.counted({ t: "un", op: "not", e: this.parseBinary(NOT_LEVEL) });
    if (this.acceptWord("notb")) return this.counted({ t: "un", op: "notb", e: this.parseBinary(NOT_LEVEL) });
    if (this.isWord("await")) { const line = this.next().line; return { t: "await", e: this.parseUnary(), line }; }
    if (this.acceptOp("+")) return this.counted(this.parseUnary());
    return this.parsePower();
  }

  parsePower() {
    let l = this.parsePostfix();
    while (this.acceptOp("^")) {
      const r = this.isOp("-") ? (this.next(), { t: "un", op: "-", e: this.parsePostfix() }) : this.parsePostfix();
      l = this.counted({ t: "bin", op: "^", l, r });
    }
    return l;
  }

  parsePostfix() {
    let e = this.parsePrimary();
    for (;;) {
      if (this.isOp(".")) {
        this.next();
        const m = this.identifier("a member name");
        e = this.counted({ t: "member", obj: e, name: m.value, lower: m.lower });
      } else if (this.isOp("(")) {
        e = this.counted(this.parseApply(e));
      } else {
        return e;
      }
    }
  }

  parseApply(target) {
    this.expectOp("(");
    const args = [];
    if (!this.isOp(")")) {
      do {
        args.push(this.isOp(",") || this.isOp(")") ? { t: "missing" } : this.parseExpr());
      } while (this.acceptOp(","));
    }
    this.expectOp(")");
    return { t: "apply", target, args };
  }

  parsePrimary() {
    const t = this.tok;
    switch (t.kind) {
      case L.NUM: this.next(); return { t: "num", v: t.value };
      case L.STR: this.next(); return { t: "str", v: t.value };
      case L.ID: {
        if (RESERVED_IN_EXPR.has(t.lower)) this.fail(`Unexpected '${t.value}'`);
        this.next();
        if (t.lower === "new") {
          const cls = this.parsePostfix();
          return { t: "new", e: cls };
        }
        return { t: "name", name: t.value, lower: t.lower, line: t.line };
      }
      case L.OP:
        if (t.value === "(") {
          this.next();
          const e = this.parseExpr();
          this.expectOp(")");
          return { t: "paren", e };
        }
        if (t.value === "#date") { this.next(); return { t: "date", v: t.date, line: t.line }; }
        if (t.value === "." && this.peek(1).kind === L.ID) {
          // .Member inside With
          this.next();
          const m = this.next();
          return { t: "member", obj: { t: "with", line: t.line }, name: m.value, lower: m.lower };
        }
        break;
      default:
        break;
    }
    this.fail(`Expected a value${this.found()}`);
  }
}

// Binary operator levels from lowest to highest; "not" is the unary level.
const BINARY = [["imp"], ["eqv"], ["xor", "xorb"], ["or", "orb"], ["and", "andb"], "not",
  ["=", "<>", "<", ">", "<=", ">=", "is"], ["&"], ["+", "-"], ["mod"], ["\\"], ["*", "/"]];

const NOT_LEVEL = BINARY.indexOf("not");

// Words that cannot begin a value.
const RESERVED_IN_EXPR = new Set(["then", "else", "elseif", "end", "to", "step", "next", "loop", "wend", "dim", "sub", "function", "if", "for", "do", "while", "until", "case", "select", "and", "or", "xor", "mod", "imp", "eqv", "is", "each", "in", "redim", "const", "andb", "orb", "xorb", "class", "with", "try", "catch", "finally", "property"]);

// Statement words and the methods that read them.
const STATEMENTS = table({
  dim: "stmt_dim", redim: "stmt_redim", const: "stmt_const", option: "stmt_option",
  sub: "stmt_sub", function: "stmt_function",
  if: "stmt_if", for: "stmt_for", do: "stmt_do", while: "stmt_while", select: "stmt_select",
  exit: "stmt_exit", call: "stmt_call", set: "stmt_set", let: "stmt_let",
  async: "stmt_async", property: "stmt_property", class: "stmt_class", with: "stmt_with", try: "stmt_try",
  on: "stmt_on", await: "stmt_await", sleep: "stmt_sleep", print: "stmt_print", erase: "stmt_erase",
  throw: "stmt_throw",
});

// Statement words a program may give to a Sub or Function of its own,
// which its calls then reach (Sub Print(s) ... Print "x").
const CALLABLE_STATEMENTS = new Set(["print", "sleep", "throw"]);
// The other statement, block and operator words, and console (which Print
// writes to): no procedure can be named so, as no statement could call it.
const RESERVED_NAMES = new Set([...Object.keys(STATEMENTS), ...[...CLOSERS].map((w) => w.split(" ")[0]), ...RESERVED_IN_EXPR,
  "rem", "javascript", "new", "console", ...MODIFIERS].filter((w) => !CALLABLE_STATEMENTS.has(w)));

function parse(tokens, options) {
  const p = new Parser(tokens, options);
  const program = p.parseProgram();
  return { program, errors: p.errors };
}

module.exports = { parse, Parser, STATEMENTS, CLOSERS, BINARY };

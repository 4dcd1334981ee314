// Turns BASIC source into tokens. Line continuations are joined here, ":" and
// line ends become separators, and free-form JavaScript blocks come out whole
// as one token so nothing inside them is looked at.
"use strict";

const { SyntaxErr } = require("./errors");

// Token kinds.
const ID = "id", NUM = "num", STR = "str", OP = "op", NL = "nl", COMMENT = "comment", JS = "js", EOF = "eof";

const LETTER = /[\p{L}_]/u;
const WORD = /[\p{L}\p{N}_]/u;
const OPERATORS = ["<>", "<=", ">=", "=<", "=>", "=", "<", ">", "+", "-", "*", "/", "\\", "^", "&", "(", ")", ",", ".", ":", ";", "[", "]", "{", "}", "!", "?"];

function isJsBlockStart(line) {
  return line.replace(/\s+/g, "").toLowerCase() === "javascript";
}
function isJsBlockEnd(line) {
  return line.trim().replace(/\s+/g, " ").toLowerCase() === "end javascript";
}

// Where a line's code ends: before a comment, outside strings. Answers the
// index of the apostrophe, or the line's length.
function codeEnd(line) {
  let inStr = false;
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (c === '"') inStr = !inStr;
    else if (c === "'" && !inStr) return i;
  }
  return line.length;
}

// A physical line continues on the next when its code ends with "_" that
// is no part of a name: after a blank, an operator, a comma or a quote
// ("a" &_ and Array(1,_ as well as the usual " _").
function continues(line) {
  const code = line.slice(0, codeEnd(line)).replace(/\s+$/, "");
  return code.endsWith("_") && (code.length === 1 || !WORD.test(code[code.length - 2]));
}

// &H and &O literals are signed: a value that fits 16 bits is an Integer
// (&HFFFF is -1), else a 32-bit Long; the "&" suffix makes any a Long.
function radixValue(v, long) {
  if (!long && v <= 0xFFFF) return v >= 0x8000 ? v - 0x10000 : v;
  if (v <= 0xFFFFFFFF) return v >= 0x80000000 ? v - 0x100000000 : v;
  return v;
}

class Lexer {
  constructor(source) {
    this.lines = source.replace(/\r/g, "").split("\n");
    this.tokens = [];
    this.errors = [];
  }

  push(kind, value, line, extra) {
    const t = { kind, value, line };
    if (kind === ID) t.lower = value.toLowerCase();
    if (extra) Object.assign(t, extra);
    this.tokens.push(t);
    return t;
  }

  run() {
    const lines = this.lines;
    let i = 0;
    while (i < lines.length) {
      const first = i + 1;
      if (isJsBlockStart(lines[i])) {
        const body = [];
        i++;
        while (i < lines.length && !isJsBlockEnd(lines[i])) body.push(lines[i++]);
        if (i >= lines.length) this.errors.push(new SyntaxErr(first, "JavaScript block without End JavaScript"));
        i++;
        this.push(JS, body.join("\n"), first);
        this.push(NL, "\n", i);
        continue;
      }
      // A logical line: joined continuations, each piece keeping its number.
      let text = lines[i];
      while (continues(text) && i + 1 < lines.length) {
        const code = text.slice(0, codeEnd(text)).replace(/\s+$/, "");
        text = code.slice(0, -1) + " " + lines[++i];
      }
      i++;
      const mark = this.tokens.length;
      try {
        this.scanLine(text, first);
      } catch (e) {
        if (!(e instanceof SyntaxErr)) throw e;
        this.errors.push(e);
        this.tokens.length = mark;  // the parser sees an empty line
      }
      this.push(NL, "\n", first);
    }
    this.push(EOF, "", lines.length);
    return this.tokens;
  }

  // A statement starts at the line's start or after ":"; "Rem" there is a remark.
  atStatementStart() {
    const last = this.tokens[this.tokens.length - 1];
    return !last || last.kind === NL || (last.kind === OP && last.value === ":");
  }

  scanLine(text, line) {
    let p = 0;
    const n = text.length;
    while (p < n) {
      const c = text[p];
      if (c === " " || c === "\t") { p++; continue; }
      if (c === "'") {
        this.push(COMMENT, text.slice(p + 1), line);
        return;
      }
      if (c === '"') {
        let s = "";
        p++;
        for (;;) {
          if (p >= n) throw new SyntaxErr(line, "Unterminated string");
          if (text[p] === '"') {
            if (text[p + 1] === '"') { s += '"'; p += 2; continue; }
            p++;
            break;
          }
          s += text[p++];
        }
        this.push(STR, s, line);
        continue;
      }
      if (/[0-9]/.test(c) || (c === "." && /[0-9]/.test(text[p + 1] || "") && !this.followsValue())) {
        const m = /^(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?/.exec(text.slice(p));
        p += m[0].length;
        if (/[#!@%&]/.test(text[p] || "") && !/[Hh]/.test(text[p + 1] || "")) p++;  // type suffix
        this.push(NUM, m[0], line);
        continue;
      }
      if (c === "&" && /[hHoO]/.test(text[p + 1] || "")) {
        const hex = /[hH]/.test(text[p + 1]);
        const m = (hex ? /^[0-9a-fA-F]+/ : /^[0-7]+/).exec(text.slice(p + 2));
        if (m) {
          p += 2 + m[0].length;
          const long = text[p] === "&";
          if (long) p++;
          this.push(NUM, String(radixValue(parseInt(m[0], hex ? 16 : 8), long)), line);
          continue;
        }
      }
      if (c === "#") {
        const m = /^#([^#\n]+)#/.exec(text.slice(p));
        if (m) {
          p += m[0].length;
          this.push(OP, "#date", line, { date: m[1].trim() });
          continue;
        }
      }
      if (LETTER.test(c) || c === "$") {
        let q = p + 1;
        while (q < n && WORD.test(text[q])) q++;
        let word = text.slice(p, q);
        if (text[q] === "$" ) q++;  // Mid$ is Mid
        p = q;
        if (word.toLowerCase() === "rem" && this.atStatementStart()) {
          this.push(COMMENT, text.slice(p), line, { rem: true });
          return;
        }
        this.push(ID, word, line);
        continue;
      }
      const op = OPERATORS.find((o) => text.startsWith(o, p));
      if (!op) throw new SyntaxErr(line, `Unexpected character '${c}'`);
      p += op.length;
      this.push(OP, op === "=<" ? "<=" : op === "=>" ? ">=" : op, line);
    }
  }

  followsValue() {
    const last = this.tokens[this.tokens.length - 1];
    return last && (last.kind === ID || last.kind === NUM || last.kind === STR || (last.kind === OP && (last.value === ")" || last.value === "]")));
  }
}

// The tokens, and the errors of the lines that could not be read.
function tokenize(source) {
  const lexer = new Lexer(source);
  const tokens = lexer.run();
  return { tokens, errors: lexer.errors };
}

module.exports = { tokenize, ID, NUM, STR, OP, NL, COMMENT, JS, EOF, isJsBlockStart, isJsBlockEnd };

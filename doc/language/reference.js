// Writes the installed language reference (data/docs/wiki/Language_reference.html)
// from the language's own tables: the entries and examples of entries.bas,
// the call tips, the runtime's constants, the translator's reserved words and
// the completion data. tests/basic/reference.test.js checks that the page is
// current, complete and that every example runs.
//   node doc/language/reference.js          prints the page
//   node doc/language/reference.js --write  writes it into data/docs/wiki
"use strict";

const fs = require("fs");
const path = require("path");
const vm = require("vm");

const ROOT = path.resolve(__dirname, "..", "..");
const PAGE = path.join(ROOT, "data", "docs", "wiki", "Language_reference.html");
const KINDS = ["statement", "operator", "function", "global", "object", "app"];

const esc = (s) => String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
const anchor = (kind, name) => `${kind}-${name.replace(/[^A-Za-z0-9]+/g, (m) => "_" + [...m].map((c) => c.charCodeAt(0).toString(16)).join(""))}`;

// The call tips: "N Signature 'Text", keyed by the words before "(" or the first blank.
function callTips() {
  const tips = new Map();
  for (const line of fs.readFileSync(path.join(ROOT, "data", "lang", "strTable_English.txt"), "utf8").split("\n")) {
    const m = /^\d+ (.*?) '(.*)$/.exec(line.trim());
    if (!m) continue;
    const sig = m[1];
    const name = /^[A-Za-z][A-Za-z0-9]*(?: (?:Error|Explicit|Case))?/.exec(sig)[0];
    tips.set(name.toLowerCase(), { signature: sig, text: m[2].endsWith(".") ? m[2] : m[2] + "." });
  }
  return tips;
}

// Every entry of entries.bas: { kind, name, signature, text, example, output }.
function readEntries() {
  const text = fs.readFileSync(path.join(__dirname, "entries.bas"), "utf8").replace(/\r/g, "");
  const tips = callTips();
  const entries = [];
  for (const part of text.split(/^(?=' == )/m).slice(1)) {
    const lines = part.replace(/\n+$/, "").split("\n");
    const m = /^' == (\w+) ([^|]+?)\s*(?:\|\s*(.*?)\s*\|\s*(.*?))?\s*$/.exec(lines[0]);
    if (!m || !KINDS.includes(m[1])) throw new Error(`entries.bas: bad entry line "${lines[0]}"`);
    const [, kind, name, ownSig, ownText] = m;
    const tip = tips.get(name.toLowerCase());
    if (!ownSig && !tip) throw new Error(`entries.bas: ${name} has no call tip and gives no signature of its own`);
    const program = lines.slice(1).join("\n") + "\n";
    const code = lines.slice(1).filter((l) => !/^'[>!]/.test(l));
    entries.push({
      kind, name,
      signature: ownSig || tip.signature,
      text: ownText || tip.text,
      program,
      example: code.join("\n").trim(),
      output: lines.slice(1).filter((l) => /^'>/.test(l)).map((l) => l.slice(3)),
    });
  }
  return entries;
}

// The runtime's functions, constants and objects; the translator calls a few
// functions whose names JavaScript has taken (Date...) through Tarn.
function runtime() {
  const ctx = vm.createContext({});
  vm.runInContext(fs.readFileSync(path.join(ROOT, "data", "tarn", "tarn.js"), "utf8"), ctx);
  const { TARN_CALLEES } = require(path.join(ROOT, "data", "node", "basic", "emitter.js"));
  const callees = JSON.stringify(Object.values(TARN_CALLEES).map((c) => c.replace(/^Tarn\./, "")));
  return vm.runInContext(`({ functions: Tarn.functions.concat(${callees}), constants: Tarn.constants, objects: Tarn.objects,
    values: Tarn.constants.map((c) => { const v = globalThis[c] !== undefined ? globalThis[c] : Tarn[c];
      return typeof v === "string" ? JSON.stringify(v) : String(v); }) })`, ctx);
}

function words() {
  return require(path.join(ROOT, "data", "node", "basic", "words.js"));
}

// Completion data: the members the code editor offers after a name of each type.
function members() {
  const byType = new Map();
  for (const line of fs.readFileSync(path.join(ROOT, "data", "lang", "autocomplete.csv"), "utf8").split("\n")) {
    if (!line.trim() || line.startsWith("#")) continue;
    const [type, member, returns, ...rest] = line.split(",");
    if (!byType.has(type)) byType.set(type, []);
    byType.get(type).push({ member, returns, text: rest.join(",") });
  }
  return byType;
}

function superclasses() {
  const out = new Map();
  const text = fs.readFileSync(path.join(ROOT, "data", "lang", "autocomplete.js"), "utf8");
  const block = text.split(/^superclasses:\s*$/m)[1] || "";
  for (const line of block.split("\n")) {
    const m = /^\s+(\w+):\s*\[(.*)\]\s*$/.exec(line);
    if (m) out.set(m[1], m[2].split(",").map((s) => s.trim()).filter(Boolean));
    else if (/^\S/.test(line)) break;
  }
  return out;
}

function entryHtml(e) {
  const out = [`<h3 id="${anchor(e.kind, e.name)}">${esc(e.name)}</h3>`,
    `<p class="sig"><code>${esc(e.signature)}</code></p>`, `<p>${esc(e.text)}</p>`];
  if (e.example) out.push(`<pre><code>${esc(e.example)}</code></pre>`);
  if (e.output.length) out.push(`<p class="out">Prints:</p><pre class="out">${esc(e.output.join("\n"))}</pre>`);
  return out.join("\n");
}

function section(id, title, intro, list) {
  const index = list.map((e) => `<a href="#${anchor(e.kind, e.name)}">${esc(e.name)}</a>`).join(" ");
  return [`<h2 id="${id}">${title}</h2>`, intro, `<p class="index">${index}</p>`, ...list.map(entryHtml)].join("\n");
}

function fragment(name) {
  return fs.readFileSync(path.join(__dirname, name), "utf8").trim();
}

function render() {
  const entries = readEntries();
  const of = (kind) => entries.filter((e) => e.kind === kind);
  const byName = (a, b) => a.name.localeCompare(b.name, "en", { sensitivity: "base" });
  const rt = runtime();
  const w = words();

  const constants = rt.constants.map((c, i) => `<tr><td><code>${esc(c)}</code></td><td><code>${esc(rt.values[i])}</code></td></tr>`);
  const reserved = [...new Set(w.VB_KW)].sort((a, b) => a.localeCompare(b, "en", { sensitivity: "base" }));

  const types = members();
  const supers = superclasses();
  const components = [...types.keys()].filter((t) => fs.existsSync(path.join(ROOT, "data", "toolbox", `${t}.json`)) || supers.has(t))
    .sort();
  const memberRows = (type) => (types.get(type) || []).map((m) =>
    `<tr><td><code>${esc(m.member)}</code></td><td>${esc(m.text)}</td></tr>`).join("\n");
  const componentTables = components.map((t) => {
    const also = (supers.get(t) || []).filter((s) => types.has(s));
    return [`<h3 id="members-${esc(t)}">${esc(t)}</h3>`,
      also.length ? `<p>Also offers the members of ${also.map((s) => `<a href="#members-${esc(s)}">${esc(s)}</a>`).join(", ")}.</p>` : "",
      types.has(t) ? `<table><tr><th>Member</th><th>What it is</th></tr>\n${memberRows(t)}\n</table>` : ""].filter(Boolean).join("\n");
  });
  const baseTypes = ["Element", "Node", "HTMLElement"].filter((t) => types.has(t) && !components.includes(t)).map((t) =>
    `<h3 id="members-${t}">${t}</h3>\n<table><tr><th>Member</th><th>What it is</th></tr>\n${memberRows(t)}\n</table>`);

  const page = [
    `<!DOCTYPE html>`,
    `<html lang="en"><head><meta charset="utf-8"><title>Kestrel - Language reference</title><link rel="stylesheet" href="../style.css"></head>`,
    `<body>`,
    `<!-- Written by doc/language/reference.js from the language's own tables: change those, not this page. -->`,
    `<nav><a href="../Readme.htm">Read Me</a><a href="Handbook.html">Handbook</a><a href="Tutorials.html">Tutorials</a><a href="Tech_Notes.html">Tech notes</a></nav>`,
    `<h1>Language reference</h1>`,
    fragment("intro.html"),
    `<p class="index"><a href="#statements">Statements</a> <a href="#operators">Operators</a> <a href="#functions">Functions</a> ` +
      `<a href="#globals">JavaScript names</a> <a href="#err">The Err object</a> <a href="#constants">Constants</a> ` +
      `<a href="#app">Objects of an app</a> <a href="#members">Members by component</a> <a href="#reserved">Reserved words</a> ` +
      `<a href="#differences">Differences from classic BASIC</a></p>`,
    section("statements", "Statements", "<p>A statement takes one line; <code>:</code> puts several on a line and <code>_</code> at the end of a line continues it on the next.</p>", of("statement")),
    section("operators", "Operators", "<p>From the lowest precedence to the highest: <code>Imp</code>, <code>Eqv</code>, <code>Xor</code> <code>XORb</code>, <code>Or</code> <code>ORb</code>, <code>And</code> <code>ANDb</code>, <code>Not</code>, the comparisons and <code>Is</code>, <code>&amp;</code>, <code>+</code> <code>-</code>, <code>Mod</code>, <code>\\</code>, <code>*</code> <code>/</code>, <code>^</code>. Parentheses group as usual.</p>", of("operator")),
    section("functions", "Functions", "<p>The functions of the runtime that every generated app carries. Names are not case-sensitive.</p>", of("function").sort(byName)),
    section("globals", "JavaScript names", "<p>JavaScript's own global functions and classes can be called from BASIC as they are.</p>", of("global").sort(byName)),
    section("err", "The Err object", "", of("object")),
    `<h2 id="constants">Constants</h2>`,
    `<p>Named values of the runtime, for the arguments of <code>MsgBox</code>, the date functions, <code>VarType</code> and the colours.</p>`,
    `<table><tr><th>Name</th><th>Value</th></tr>`, ...constants, `</table>`,
    section("app", "Objects of an app", fragment("app.html"), of("app")),
    `<h2 id="members">Members by component</h2>`,
    `<p>What the code editor offers after the id of a control and a point. Every control also has the members of the page element it is made of.</p>`,
    ...componentTables, ...baseTypes,
    `<h2 id="reserved">Reserved words</h2>`,
    `<p>These words belong to BASIC or to JavaScript and cannot name a variable, a procedure or a control.</p>`,
    `<p class="index">${reserved.map((r) => `<code>${esc(r)}</code>`).join(" ")}</p>`,
    fragment("differences.html"),
    `</body></html>`,
  ];
  return page.join("\n") + "\n";
}

module.exports = { readEntries, render, runtime, PAGE };

if (require.main === module) {
  const html = render();
  if (process.argv.includes("--write")) fs.writeFileSync(PAGE, html);
  else process.stdout.write(html);
}

// The build's template of translatable texts, its update into the shipped
// catalogues, and the languages the installation offers: exactly those whose
// shipped catalogue translates every text of the template (Preferences lists
// the folders of locale/).
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");

const ROOT = process.env.KESTREL_SOURCE_DIR || path.resolve(__dirname, "..", "..");
const BUILD = process.env.KESTREL_BUILD_DIR || path.join(ROOT, "build");
const TREE = process.env.KESTREL_INSTALL_TREE || path.join(BUILD, "kestrel");
const POT = path.join(BUILD, "locale", "kestrel.pot");

const complete = (po) => spawnSync("msgcmp", [po, POT], { encoding: "utf8" }).status === 0;

test("the template holds the program's texts", () => {
  const pot = fs.readFileSync(POT, "utf8");
  for (const text of ["Choose a Sample", "Create a Project", "ID must start with a letter."])
    assert.ok(pot.includes(`msgid "${text}"`), `${text} is not in the template`);
});

test("the template holds the data's translatable texts, with where they stand", () => {
  const pot = fs.readFileSync(POT, "utf8");
  const cases = [
    ["Identifies the control in code.", "toolbox/Alert_bs5.json _id.desc"], // a field's description
    ["Absolute", "_position.keys"], // an enum label
    ["Position", "_left.group"], // a property group
    ["Modal title", "toolbox/Modal_bs5.json title"], // a value whose shadow says "i18n": true
    ["Controls for every kind of application", "toolbox/Toolbox.json categories.Common.tooltip"],
    ["Shows a message box with an OK button", "completion Window.alert"],
    ["Runs a Sub or Function, discarding any result", "call tip"],
    ["Basics", "samples catalogue"],
  ];
  for (const [text, where] of cases) {
    const at = pot.indexOf(`\nmsgid "${text}"\n`);
    assert.ok(at >= 0, `${text} is not in the template`);
    const entry = pot.slice(pot.lastIndexOf("\n\n", at) + 2, at);
    assert.ok(entry.includes("#. TRANSLATORS: ") && entry.includes(where), `${text}: no note naming ${where} in\n${entry}`);
  }
  // Markup, values and names that the program never translates stay out.
  for (const text of ["absolute", "Button.png", "HTMLElement", "HelloWorld"])
    assert.ok(!pot.includes(`\nmsgid "${text}"\n`), `${text} is in the template`);
});

test("catalogues-update brings a catalogue up to the template", (t) => {
  const root = fs.mkdtempSync(path.join(require("os").tmpdir(), "catalogues-"));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const dir = path.join(root, "data", "locale", "xx", "LC_MESSAGES");
  fs.mkdirSync(dir, { recursive: true });
  const po = path.join(dir, "kestrel.po");
  fs.writeFileSync(po, [
    'msgid ""', 'msgstr ""', '"Language: xx\\n"', '"Content-Type: text/plain; charset=UTF-8\\n"', "",
    'msgid "Choose a Sample"', 'msgstr "Xx Sample"', "",
    'msgid "A text the program no longer has"', 'msgstr "Xx gone"', "",
  ].join("\n"));
  const run = spawnSync("cmake", [`-DROOT=${root}`, `-DPOT=${POT}`, "-P", path.join(ROOT, "cmake", "UpdateCatalogues.cmake")], { encoding: "utf8" });
  assert.strictEqual(run.status, 0, run.stderr);
  const merged = fs.readFileSync(po, "utf8");
  assert.ok(merged.includes('msgid "Choose a Sample"\nmsgstr "Xx Sample"'), "the translation was kept");
  assert.ok(merged.includes('#~ msgid "A text the program no longer has"'), "the gone text is not obsolete");
  assert.ok(merged.includes('msgid "Identifies the control in code."\nmsgstr ""'), "a new text did not come in");
  assert.strictEqual(spawnSync("msgfmt", ["--check", "-o", "/dev/null", po]).status, 0);
  assert.ok(!complete(po), "a half-translated catalogue passes for complete");
});

// msgid -> msgstr of a PO text (the first form of a plural); obsolete entries left out.
function readPo(text) {
  const entries = new Map();
  const unquote = (line) => JSON.parse(line.slice(line.indexOf('"')).replace(/\t/g, "\\t"));
  let id = null, str = null, into = null;
  const finish = () => {
    if (id) entries.set(id, str || "");
    id = str = into = null;
  };
  for (const line of text.split("\n")) {
    if (line.startsWith("msgid ")) { finish(); id = unquote(line); into = "id"; }
    else if (line.startsWith("msgstr ") || line.startsWith("msgstr[0] ")) { str = unquote(line); into = "str"; }
    else if (line.startsWith("msgid_plural ") || line.startsWith("msgstr[")) into = null;
    else if (line.startsWith('"')) { if (into === "id") id += unquote(line); else if (into === "str") str += unquote(line); }
    else if (line.trim() === "") finish();
  }
  finish();
  return entries;
}

test("every shipped translation keeps its text's placeholders", () => {
  // "{name}" and "{}" are filled in by the program after translation; msgfmt
  // checks only the "%" formats.
  const placeholders = (s) => (s.match(/\{[A-Za-z0-9_!]*\}/g) || []).sort().join(" ");
  for (const lang of fs.readdirSync(path.join(ROOT, "data", "locale"))) {
    const po = path.join(ROOT, "data", "locale", lang, "LC_MESSAGES", "kestrel.po");
    if (!fs.existsSync(po)) continue;
    const wrong = [];
    for (const [id, str] of readPo(fs.readFileSync(po, "utf8")))
      if (str && placeholders(id) !== placeholders(str)) wrong.push(`${id} -> ${str}`);
    assert.deepStrictEqual(wrong, [], `${lang}: translations that change the placeholders`);
  }
});

test("every shipped catalogue translates every text of the template", () => {
  const template = [...readPo(fs.readFileSync(POT, "utf8")).keys()];
  for (const lang of fs.readdirSync(path.join(ROOT, "data", "locale"))) {
    const po = path.join(ROOT, "data", "locale", lang, "LC_MESSAGES", "kestrel.po");
    if (!fs.existsSync(po)) continue;
    const text = fs.readFileSync(po, "utf8");
    const translated = readPo(text);
    // A fuzzy entry is one the translator has yet to confirm: msgfmt leaves it out.
    const fuzzy = new Set([...text.matchAll(/#, [^\n]*fuzzy[^\n]*\n(?:#[^\n]*\n)*msgid "((?:[^"\\]|\\.)*)"/g)].map((m) => JSON.parse(`"${m[1]}"`)));
    const missing = template.filter((id) => !translated.get(id) || fuzzy.has(id));
    assert.deepStrictEqual(missing.slice(0, 20), [], `${lang} misses ${missing.length} texts of the template`);
    assert.ok(complete(po), `msgcmp finds the ${lang} catalogue incomplete`);
  }
});

test("a language is offered exactly when its catalogue is complete", () => {
  const shipped = fs.readdirSync(path.join(ROOT, "data", "locale"), { withFileTypes: true }).filter((e) => e.isDirectory()).map((e) => e.name);
  const offered = fs.readdirSync(path.join(TREE, "locale"), { withFileTypes: true }).filter((e) => e.isDirectory()).map((e) => e.name);
  for (const lang of shipped) {
    const po = path.join(ROOT, "data", "locale", lang, "LC_MESSAGES", "kestrel.po");
    assert.strictEqual(offered.includes(lang), complete(po), `${lang}: offered ${offered.includes(lang)}, complete ${complete(po)}`);
  }
  for (const lang of offered) {
    assert.ok(shipped.includes(lang), `${lang} is offered without a shipped catalogue`);
    assert.ok(fs.existsSync(path.join(TREE, "locale", lang, "LC_MESSAGES", "kestrel.mo")), `${lang} has no compiled catalogue`);
  }
});

// The build's template of translatable texts, and the languages the
// installation offers: exactly those whose shipped catalogue translates every
// text of the template (Preferences lists the folders of locale/).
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

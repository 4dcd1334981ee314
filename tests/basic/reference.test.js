// The installed language reference is written from the language's own
// tables (doc/language/reference.js): it must be current, name every
// statement, operator and runtime function and nothing that does not exist,
// and every example must translate and print what the page says.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const vm = require("vm");
const { Service, readProgram, check, closeServer, sqliteMissing, ROOT } = require("./harness");
const reference = require(path.join(ROOT, "doc", "language", "reference.js"));
const { STATEMENTS, BINARY } = require(path.join(ROOT, "data", "node", "basic", "parser.js"));

const entries = reference.readEntries();
const names = (kind) => new Set(entries.filter((e) => e.kind === kind).map((e) => e.name.toLowerCase()));

test("the installed page is the one the tables write", () => {
  const installed = fs.readFileSync(reference.PAGE, "utf8");
  assert.ok(installed === reference.render(), "data/docs/wiki/Language_reference.html is out of date: run node doc/language/reference.js --write");
});

test("every statement, operator and runtime function has an entry, and every entry exists", () => {
  const statements = names("statement");
  const firstWords = new Set([...statements].map((s) => s.split(" ")[0]));
  for (const word of Object.keys(STATEMENTS)) assert.ok(firstWords.has(word), `no entry for the statement ${word}`);

  // An operator entry may stand for several (a < b, a <= b ...): its signature names them.
  const operators = new Set(entries.filter((e) => e.kind === "operator").flatMap((e) => e.signature.toLowerCase().split(/[\s,]+/)));
  for (const level of BINARY) for (const op of [].concat(level)) assert.ok(operators.has(op), `no entry for the operator ${op}`);

  const rt = reference.runtime();
  const functions = new Set(rt.functions.map((f) => f.toLowerCase()));
  const documented = new Set([...names("function"), ...operators, ...statements]);
  for (const f of functions) assert.ok(documented.has(f), `the runtime function ${f} has no entry`);
  for (const f of names("function")) assert.ok(functions.has(f), `the entry ${f} names no function of the runtime`);
  for (const o of names("object")) assert.ok(rt.objects.map((x) => x.toLowerCase()).includes(o), `the entry ${o} names no object of the runtime`);

  const js = vm.runInContext("globalThis", vm.createContext({}));
  for (const e of entries.filter((x) => x.kind === "global")) assert.strictEqual(typeof js[e.name], "function", `${e.name} is no JavaScript global`);
});

test("every example prints what the page says", async (t) => {
  const service = await new Service().start();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "reference-"));
  try {
    for (const [i, e] of entries.entries()) {
      const file = path.join(dir, `${i}.bas`);
      fs.writeFileSync(file, e.program);
      const spec = readProgram(file);
      const skip = spec.sqlite && sqliteMissing();
      await t.test(`${e.kind} ${e.name}`, skip ? { skip } : {}, async () => {
        assert.ok(spec.expected.length || spec.navigates.length, `${e.name}: the example says nothing it prints`);
        const r = await check(service, spec);
        assert.ok(r.ok, `${e.name}: ${r.problem}${r.js ? "\n--- JavaScript ---\n" + r.js : ""}`);
      });
    }
  } finally {
    service.stop();
    closeServer();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

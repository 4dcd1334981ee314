// The BASIC corpus: every program under corpus/ is translated by the real
// tool service and run on the real runtime; what it prints must match its
// header (see harness.js). Programs marked '! gap are known translator gaps
// (TRANSLATOR_GAPS.md): they run as todo tests, reported but not failures,
// and a gap that starts to pass is named in the summary so its mark can go.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const { Service, readProgram, listPrograms, check, closeServer, sqliteMissing, ROOT } = require("./harness");

const service = new Service();
test.before(() => service.start());
test.after(() => { service.stop(); closeServer(); });

const programs = listPrograms().map(readProgram);
const gapsFixed = [], gapsOpen = [];

for (const group of [...new Set(programs.map((p) => p.name.split("/")[0]))]) {
  test(group, async (t) => {
    for (const spec of programs.filter((p) => p.name.split("/")[0] === group)) {
      const title = `${spec.name}${spec.about.length ? " — " + spec.about[0] : ""}`;
      const options = spec.gap ? { todo: `known translator gap: ${spec.gap}` } : spec.sqlite && sqliteMissing() ? { skip: sqliteMissing() } : {};
      await t.test(title, options, async () => {
        const r = await check(service, spec);
        if (spec.gap) (r.ok ? gapsFixed : gapsOpen).push(spec.name);
        assert.ok(r.ok, `${spec.name}.bas: ${r.problem}${r.js ? "\n--- JavaScript ---\n" + r.js : ""}`);
      });
    }
  });
}

test("the corpus holds programs and every group runs", () => {
  assert.ok(programs.length > 0);
  for (const p of programs) assert.ok(p.error !== null || p.uncaught !== null || p.expected.length, `${p.name} expects nothing`);
});

// Each function, constant and object of the runtime is used by some program, so a
// word the runtime gains needs a program too. ReadFile needs a browser's
// XMLHttpRequest; the runtime's browser tests cover it.
test("every function, constant and object of the runtime appears in the corpus", () => {
  const vm = require("vm");
  const ctx = vm.createContext({});
  vm.runInContext(fs.readFileSync(path.join(ROOT, "data", "tarn", "tarn.js"), "utf8"), ctx);
  const { functions, constants, objects } = vm.runInContext("({ functions: Tarn.functions, constants: Tarn.constants, objects: Tarn.objects })", ctx);
  const used = new Set();
  for (const p of programs) {
    const code = p.source.split("\n").filter((l) => !l.startsWith("'")).join("\n");
    for (const w of code.match(/[A-Za-z_]\w*/g) || []) used.add(w.toLowerCase());
  }
  const missing = [...functions, ...constants, ...objects].filter((w) => w !== "ReadFile" && !used.has(w.toLowerCase()));
  assert.deepStrictEqual(missing, []);
});

// The environment keeps a language version so that cached translations are
// redone when the translator's output changes; when the service declares the
// version it writes, both must agree.
test("the service's declared output version is the environment's LANGUAGE_VERSION", async () => {
  const header = fs.readFileSync(path.join(ROOT, "src", "base", "TarnBuild.h"), "utf8");
  const m = /LANGUAGE_VERSION\s*=\s*(\d+)/.exec(header);
  assert.ok(m, "LANGUAGE_VERSION in TarnBuild.h");
  const r = await service.post("translate", { code: "x = 1", functions: "[]", arrays: "[]" });
  const declared = r.version ?? r.languageVersion ?? r.language_version;
  assert.notStrictEqual(declared, undefined, "the translate answer declares no output version");
  assert.strictEqual(Number(declared), Number(m[1]));
});

test.after(() => {
  if (gapsOpen.length) process.stdout.write(`# known translator gaps still open: ${gapsOpen.length}\n#   ${gapsOpen.join("\n#   ")}\n`);
  if (gapsFixed.length) process.stdout.write(`# gaps that now pass (remove their '! gap mark): ${gapsFixed.join(", ")}\n`);
});

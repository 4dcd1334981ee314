// The build's licence notices: texts from the package, else from the SPDX
// list by the licence the package names; a package with none fails the build.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");

const ROOT = process.env.KESTREL_SOURCE_DIR || path.resolve(__dirname, "..", "..");
const SCRIPT = path.join(ROOT, "cmake", "WriteNotices.js");

function fixture(packages) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "notices-"));
  const lock = { packages: { "": {} } };
  for (const [name, { meta, files = {} }] of Object.entries(packages)) {
    const folder = path.join(dir, "node_modules", name);
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, "package.json"), JSON.stringify({ name, version: "1.0.0", ...meta }));
    for (const [f, text] of Object.entries(files)) fs.writeFileSync(path.join(folder, f), text);
    lock.packages[`node_modules/${name}`] = { version: "1.0.0" };
  }
  fs.writeFileSync(path.join(dir, "node_modules", ".package-lock.json"), JSON.stringify(lock));
  return dir;
}

function write(dir, ...extra) {
  const out = path.join(dir, "out", "Notices.txt");
  const r = spawnSync(process.execPath, [SCRIPT, "--out", out, "--app-notices", path.join(dir, "out", "app"), "--lock", dir, ...extra],
    { encoding: "utf8" });
  return { status: r.status, stderr: r.stderr, text: fs.existsSync(out) ? fs.readFileSync(out, "utf8") : null };
}

test("a package's own licence file, else the named licence's text with its author", () => {
  const dir = fixture({
    own: { meta: { license: "MIT" }, files: { LICENSE: "Own licence text" } },
    bare: { meta: { license: "(MIT OR Apache-2.0)", author: { name: "A. Author", email: "a@example.invalid" } } },
  });
  const r = write(dir, "--app", "fw=own");
  assert.strictEqual(r.status, 0, r.stderr);
  assert.match(r.text, /own 1\.0\.0 \(MIT\)\n=+\n\nOwn licence text/);
  const bare = r.text.slice(r.text.indexOf("bare 1.0.0"));
  assert.match(bare, /Copyright: A\. Author <a@example\.invalid>/);
  assert.match(bare, /Permission is hereby granted, free of charge/);
  assert.match(bare, /Apache License/);
  assert.match(fs.readFileSync(path.join(dir, "out", "app", "fw.txt"), "utf8"), /own 1\.0\.0 \(MIT\)[\s\S]*Own licence text/);
});

test("a package without any licence text fails, naming it, and writes nothing", () => {
  const dir = fixture({
    fine: { meta: { license: "ISC" } },
    odd: { meta: { license: "SEE LICENSE IN the-moon" } },
    none: { meta: {} },
  });
  const r = write(dir);
  assert.strictEqual(r.status, 1);
  assert.match(r.stderr, /odd 1\.0\.0: no licence text/);
  assert.match(r.stderr, /none 1\.0\.0: no licence text/);
  assert.doesNotMatch(r.stderr, /fine/);
  assert.strictEqual(r.text, null);
});

test("a framework folder whose package is not installed fails", () => {
  const r = write(fixture({ fine: { meta: { license: "ISC" } } }), "--app", "gone=missing-package");
  assert.strictEqual(r.status, 1);
  assert.match(r.stderr, /missing-package: not installed/);
});

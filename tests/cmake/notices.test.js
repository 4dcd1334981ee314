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

test("every package folder below an installed tree gets its entry: nested copies, other versions, linked folders", () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "notices-"));
  const pkg = (folder, name, version) => {
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, "package.json"), JSON.stringify({ name, version, license: "MIT" }));
  };
  const modules = path.join(dir, "tree", "node", "node_modules");
  pkg(path.join(modules, "outer"), "outer", "1.0.0");
  pkg(path.join(modules, "outer", "node_modules", "inner"), "inner", "2.0.0");
  pkg(path.join(modules, "inner"), "inner", "1.0.0");
  // A linked package, with a scoped package nested inside it.
  pkg(path.join(dir, "elsewhere", "tool"), "tool", "3.0.0");
  pkg(path.join(dir, "elsewhere", "tool", "node_modules", "@scope", "deep"), "@scope/deep", "4.0.0");
  fs.symlinkSync(path.join(dir, "elsewhere", "tool"), path.join(modules, "tool"));
  // A package's own files are no packages, even with a package.json.
  pkg(path.join(modules, "outer", "lib", "part"), "part", "9.9.9");
  const r = write(fixture({ framework: { meta: { license: "MIT" } } }), "--installed", path.join(dir, "tree"));
  assert.strictEqual(r.status, 0, r.stderr);
  const headers = [...r.text.matchAll(/^(\S+ \d[^ ]*) \(MIT\)$/gm)].map((m) => m[1]).sort();
  assert.deepStrictEqual(headers, ["@scope/deep 4.0.0", "framework 1.0.0", "inner 1.0.0", "inner 2.0.0", "outer 1.0.0", "tool 3.0.0"]);
});

// The real installation, against what it holds (found by find, not by the
// writer's walk) and what the loader maps for the program (ldd); the
// libraries opened on first use are checked after a real first use by
// tests/net/NetLibrariesTest.cpp.
const INSTALL = process.env.KESTREL_INSTALL_TREE;
const NOTICES = INSTALL && path.join(INSTALL, "ThirdPartyNotices.txt");
// Outside the build's test run there is no installation to check; in it, a
// missing notices file fails.
const installed = NOTICES ? {} : { skip: "no built installation" };

test("the installation's notices name every npm package it holds, at every version", installed, () => {
  const notices = fs.readFileSync(NOTICES, "utf8");
  const found = spawnSync("find", ["-L", INSTALL, "-name", "package.json", "-path", "*/node_modules/*"], { encoding: "utf8", maxBuffer: 1 << 28 });
  const missing = new Set();
  let count = 0;
  for (const file of found.stdout.split("\n").filter(Boolean)) {
    const folder = path.dirname(file);
    const parent = path.basename(path.dirname(folder));
    const isPackage = parent === "node_modules" || (parent.startsWith("@") && path.basename(path.dirname(path.dirname(folder))) === "node_modules");
    if (!isPackage) continue;
    const meta = JSON.parse(fs.readFileSync(file, "utf8"));
    if (!meta.name || !meta.version) continue;
    count++;
    if (!notices.includes(`\n${meta.name} ${meta.version} (`)) missing.add(`${meta.name} ${meta.version} (${path.relative(INSTALL, folder)})`);
  }
  assert.ok(count > 100, `only ${count} packages found`);
  assert.deepStrictEqual([...missing], []);
});

test("the installation's notices name the Debian package of every library the loader maps for the program", installed, () => {
  const notices = fs.readFileSync(NOTICES, "utf8");
  const ldd = spawnSync("ldd", [path.join(INSTALL, "kestrel")], { encoding: "utf8" });
  const libs = [...ldd.stdout.matchAll(/=>\s+(\/\S+)/g)].map((m) => fs.realpathSync(m[1]));
  assert.ok(libs.length > 20, ldd.stdout);
  const asked = [...new Set(libs.flatMap((f) => [f, f.replace(/^\/usr\/lib\//, "/lib/")]))];
  const answer = spawnSync("dpkg-query", ["-S", ...asked], { encoding: "utf8" }).stdout;
  const owner = new Map();
  for (const line of answer.split("\n")) {
    const i = line.indexOf(": /");
    if (i > 0) owner.set(line.slice(i + 2), line.slice(0, i).split(",")[0].split(":")[0]);
  }
  const missing = new Set();
  for (const f of libs) {
    const pkg = owner.get(f) || owner.get(f.replace(/^\/usr\/lib\//, "/lib/"));
    if (!pkg) missing.add(`${f}: no Debian package`);
    else if (!notices.includes(`\n${pkg} `)) missing.add(`${pkg} (${f})`);
  }
  assert.deepStrictEqual([...missing], []);
});

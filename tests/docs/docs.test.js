// The installed documents: every page a command opens is there, every link
// and picture of every page resolves, and the tutorials' BASIC translates.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const { Service, closeServer } = require("../basic/harness");

const ROOT = process.env.KESTREL_SOURCE_DIR || path.resolve(__dirname, "..", "..");
const DOCS = path.join(ROOT, "data", "docs");

function pages(dir = DOCS) {
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...pages(p));
    else if (/\.html?$/.test(e.name)) out.push(p);
  }
  return out.sort();
}

const decode = (s) => s.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, '"').replace(/&amp;/g, "&");

test("every installed document a command opens exists", () => {
  // The commands name their pages as path parts: OpenInstalled({"docs", "wiki", "X"}) or "docs" / "wiki" / "X".
  const opened = new Set();
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (/\.(cpp|h)$/.test(e.name)) {
        const text = fs.readFileSync(p, "utf8");
        for (const m of text.matchAll(/\{\s*"docs"((?:\s*,\s*"[^"]+")+)\s*\}/g)) opened.add(path.join(...[...m[1].matchAll(/"([^"]+)"/g)].map((x) => x[1])));
        for (const m of text.matchAll(/"docs"((?:\s*\/\s*"[^"]+")+)/g)) opened.add(path.join(...[...m[1].matchAll(/"([^"]+)"/g)].map((x) => x[1])));
      }
    }
  };
  walk(path.join(ROOT, "src"));
  assert.ok(opened.size >= 6, `found only ${[...opened].join(", ")}`);
  for (const rel of opened) assert.ok(fs.existsSync(path.join(DOCS, rel)), `a command opens docs/${rel}, which is not installed`);
});

test("every link and picture of every page resolves", () => {
  const ids = new Map();
  const idsOf = (file) => {
    if (!ids.has(file)) ids.set(file, new Set([...fs.readFileSync(file, "utf8").matchAll(/\bid="([^"]+)"/g)].map((m) => m[1])));
    return ids.get(file);
  };
  for (const page of pages()) {
    const html = fs.readFileSync(page, "utf8");
    for (const m of html.matchAll(/\b(href|src)="([^"]+)"/g)) {
      const link = decode(m[2]);
      if (/^(https?|mailto):/.test(link)) continue;
      const [file, anchor] = link.split("#");
      const target = file ? path.resolve(path.dirname(page), file) : page;
      const where = `${path.relative(DOCS, page)}: ${m[1]}="${link}"`;
      assert.ok(fs.existsSync(target), `${where} names no installed file`);
      if (anchor) assert.ok(idsOf(target).has(anchor), `${where}: no id "${anchor}" there`);
      if (m[1] === "src" && /\.png$/.test(file)) assert.strictEqual(fs.readFileSync(target).subarray(1, 4).toString(), "PNG", `${where} is no PNG`);
    }
  }
});

test("the tutorials' BASIC translates", async () => {
  const service = await new Service().start();
  try {
    for (const page of pages()) {
      for (const m of fs.readFileSync(page, "utf8").matchAll(/<code class="language-basic">([\s\S]*?)<\/code>/g)) {
        const t = await service.translate(decode(m[1]), [], [], []);
        assert.ok(!t.errors, `${path.relative(DOCS, page)}:\n${decode(m[1])}\n${(t.errors || []).join("\n")}`);
      }
    }
  } finally {
    service.stop();
    closeServer();
  }
});

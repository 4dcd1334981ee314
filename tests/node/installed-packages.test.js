// The installation ships only the node packages its scripts reach: every
// operation must run from the installation's own node_modules. Links are
// kept as they are, so a package missing there cannot be found elsewhere.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const http = require("http");
const path = require("path");
const { spawn, execFileSync } = require("child_process");

const INSTALL = process.env.KESTREL_INSTALL_TREE;
const NODE = INSTALL && path.join(INSTALL, "node");
const LINKED = ["--preserve-symlinks", "--preserve-symlinks-main"];
// Outside the build's test run there is no installation to check.
const skip = !NODE ? "no installation tree" : false;

let child, port;

test.before(async () => {
  if (skip) return;
  child = spawn(process.execPath, [...LINKED, path.join(NODE, "tarnserve.js")], { stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  child.stderr.resume();
  port = await new Promise((resolve, reject) => {
    child.stdout.on("data", (d) => {
      out += d;
      if (out.includes("\n")) resolve(Number(out.split("\n")[0]));
    });
    child.on("exit", (code) => reject(new Error(`service ended with ${code}`)));
  });
});

test.after(() => child && child.kill());

function request(op, body, json) {
  const data = json ? JSON.stringify(body) : new URLSearchParams(body).toString();
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, path: "/" + op, method: "POST", agent: false,
      headers: { "Content-Type": json ? "application/json" : "application/x-www-form-urlencoded" } }, (res) => {
      let text = "";
      res.setEncoding("utf8");
      res.on("data", (c) => (text += c));
      res.on("end", () => resolve({ status: res.statusCode, text }));
    });
    req.on("error", reject);
    req.end(data);
  });
}

test("every operation runs on the installation's packages", { skip }, async () => {
  const code = "var a = 1;\nfunction f(x) { return x + a; }\nf(2);\n";
  const cases = [
    ["translate", { code: "x = 1\nPrint x" }],
    ["lint", { code }],
    ["eslint", { code: "var a = 1\nfoo(window);\n", config: { overrideConfig: { rules: { semi: "error", "no-undef": "error" } } } }, true],
    ["prettier", { code }],
    ["jsmin", { code }],
    ["javascript-obfuscator", { code, obfuscatorSettings: '{"compact":true,"stringArray":true}' }],
    ["markdown", { text: "# Title\n\nSome *text*[^1].\n\n[^1]: note\n\nTerm\n: definition {.x}" }],
  ];
  for (const [op, body, json] of cases) {
    const r = await request(op, body, json);
    assert.strictEqual(r.status, 200, `${op}: ${r.text}`);
    assert.doesNotMatch(r.text, /Cannot find (module|package)/, op);
  }
});

test("the CSS formatter runs on the installation's packages", { skip }, () => {
  const out = execFileSync(process.execPath, [...LINKED, path.join(NODE, "css-format.js")], { input: "a{b:c}" });
  assert.match(String(out), /a \{\s+b: c;?\s+\}/);
});

test("the package list says what requires each shipped package", { skip }, () => {
  const lines = fs.readFileSync(path.join(NODE, "packages.txt"), "utf8").trim().split("\n");
  const eslint = lines.find((l) => l.startsWith("node_modules/eslint\t"));
  assert.ok(eslint && /toolops\.js/.test(eslint), eslint);
  for (const l of lines) assert.match(l, /^node_modules\/\S+\t\S/);
});

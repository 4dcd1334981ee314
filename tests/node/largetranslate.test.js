// The tool service with large modules, on a service of its own: a module
// past 256 KB is translated in a worker, to the same text; one past the
// limit is refused with a clear error, and the service answers on.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const http = require("http");
const path = require("path");
const { spawn } = require("child_process");

const ROOT = process.env.KESTREL_SOURCE_DIR || path.resolve(__dirname, "..", "..");
let child, port;

test.before(async () => {
  child = spawn(process.execPath, [path.join(ROOT, "data", "node", "tarnserve.js")], { stdio: ["ignore", "pipe", "ignore"] });
  port = await new Promise((resolve) => child.stdout.once("data", (d) => resolve(Number(String(d).split("\n")[0]))));
});
test.after(() => child.kill());

// As the environment's client sends it: URL-encoded fields with their length
// (a field given as undefined is left out).
function translate(fields) {
  const all = Object.entries({ functions: "[]", arrays: "[]", ...fields }).filter(([, v]) => v !== undefined);
  const data = new URLSearchParams(all).toString();
  return new Promise((resolve, reject) => {
    // A connection of its own: a kept-alive one may have been closed by the
    // service while this process was busy translating by itself.
    const req = http.request({ host: "127.0.0.1", port, path: "/translate", method: "POST", agent: false, headers: {
      "Content-Type": "application/x-www-form-urlencoded", "Content-Length": Buffer.byteLength(data) } }, (res) => {
      let text = "";
      res.setEncoding("utf8");
      res.on("data", (c) => (text += c));
      res.on("end", () => resolve(JSON.parse(text)));
    });
    req.on("error", reject);
    req.end(data);
  });
}

test("a large module is translated in a worker, alike; one past the limit is refused with a clear error", async () => {
  const block = (n) => `Function F${n}(a)\n  If a > ${n} Then F${n} = a & "x" Else F${n} = Len(a)\nEnd Function\n`;
  let code = "";
  for (let n = 0; code.length < 300 * 1024; n++) code += block(n);
  const large = await translate({ code });
  assert.strictEqual(large.error, false);
  const { translate: direct } = require(path.join(ROOT, "data", "node", "basic", "translator"));
  assert.strictEqual(large.output, direct(code).output);
  // (One long word, which needs no escapes on the way.)
  const huge = await translate({ code: "x".repeat(17 * 1024 * 1024) });
  assert.deepStrictEqual(huge.error, ["The module is too large to translate: 17.0 MB of text, at most 16.0 MB"]);
  assert.strictEqual((await translate({ code: "x = 1" })).error, false);
});

test("long name lists beside a small module are kept for the requests that name them by key", async () => {
  const names = [];
  for (let n = 0; names.join().length < 300 * 1024; n++) names.push(`Form${n}_Button${n}_onclick`);
  const lists = { functions: JSON.stringify(names), arrays: "[]", variables: "[]" };
  const key = require("crypto").createHash("md5").update(`${lists.functions}\n${lists.arrays}\n${lists.variables}`).digest("hex");
  const code = `x = ${names[7]}(2)`;
  const first = await translate({ code, names: key, ...lists });
  assert.strictEqual(first.error, false);
  assert.match(first.output, new RegExp(`${names[7]}\\(2\\)`));
  const later = await translate({ code, names: key, functions: undefined, arrays: undefined });
  assert.deepStrictEqual(later, first);
});

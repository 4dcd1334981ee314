// The tool service as the environment runs it: a child process that prints
// its port, then answers HTTP on 127.0.0.1.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const http = require("http");
const path = require("path");
const vm = require("vm");
const { spawn } = require("child_process");
const { NODE_DIR, LANGUAGE_VERSION } = require("./support");

let child, port, stdout = "";

test.before(async () => {
  child = spawn(process.execPath, [path.join(NODE_DIR, "tarnserve.js")], { stdio: ["ignore", "pipe", "pipe"] });
  child.stderr.resume();
  port = await new Promise((resolve, reject) => {
    child.stdout.on("data", (d) => {
      stdout += d;
      if (stdout.includes("\n")) resolve(Number(stdout.split("\n")[0]));
    });
    child.on("exit", (code) => reject(new Error(`service ended with ${code}`)));
  });
});

test.after(() => child.kill());

// The processor time the service has used so far, in clock ticks.
function serviceCpu() {
  const fields = require("fs").readFileSync(`/proc/${child.pid}/stat`, "utf8").split(") ")[1].split(" ");
  return Number(fields[11]) + Number(fields[12]);  // utime, stime
}

function request(op, body, { json = false, headers = {}, method = "POST", raw } = {}) {
  const data = raw !== undefined ? raw : json ? JSON.stringify(body) : new URLSearchParams(body).toString();
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, path: "/" + op, method, agent: false, headers: {
      "Content-Type": json ? "application/json" : "application/x-www-form-urlencoded", ...headers } }, (res) => {
      let text = "";
      res.setEncoding("utf8");
      res.on("data", (c) => (text += c));
      res.on("end", () => resolve({ status: res.statusCode, body: JSON.parse(text) }));
    });
    req.on("error", reject);
    req.end(data);
  });
}

const HIGH = { compact: true, controlFlowFlattening: true, controlFlowFlatteningThreshold: 1, deadCodeInjection: true,
  deadCodeInjectionThreshold: 1, debugProtection: true, debugProtectionInterval: 0, disableConsoleOutput: true,
  mangle: false, rotateStringArray: true, selfDefending: true, stringArray: true, stringArrayEncoding: ["rc4"],
  stringArrayThreshold: 1, unicodeEscapeSequence: false };
const LOW = { compact: true, controlFlowFlattening: false, deadCodeInjection: false, debugProtection: false,
  debugProtectionInterval: 0, disableConsoleOutput: true, mangle: true, rotateStringArray: true, selfDefending: true,
  stringArray: true, stringArrayEncoding: [], stringArrayThreshold: 0.75, unicodeEscapeSequence: false };

test("the port is the first line, alone, and it listens on the loopback address", () => {
  assert.match(stdout, /^\d+\n$/);
  assert.ok(port > 0 && port < 65536);
});

test("translate answers output, or an error list", async () => {
  const ok = await request("translate", { code: "Dim a(2)\nx = a(1) & q(2)", functions: "[]", arrays: '["q"]' });
  assert.strictEqual(ok.body.error, false);
  assert.match(ok.body.output, /Tarn\.at1\(q, 2\)/);
  // Every answer names the version of the translator's output.
  assert.strictEqual(ok.body.version, LANGUAGE_VERSION);
  const bad = await request("translate", { code: "x = 1\nFor i = 1", functions: "[]", arrays: "[]" });
  assert.ok(Array.isArray(bad.body.error) && /^Line 2: /.test(bad.body.error[0]), JSON.stringify(bad.body));
  // Broken name lists do not bring the service down: they answer an error.
  const broken = await request("translate", { code: "x = 1", functions: "[", arrays: "[]" });
  assert.ok(Array.isArray(broken.body.error));
  assert.strictEqual(broken.body.version, LANGUAGE_VERSION);
  assert.strictEqual((await request("translate", { code: "x = 1" })).body.error, false);
});

test("statements named like an object's own members are statements like any other", async () => {
  const r = await request("translate", { code: "Constructor\n__proto__ = 1\nx = hasOwnProperty\nDim y As toString", functions: "[]", arrays: "[]" });
  assert.strictEqual(r.body.error, false, JSON.stringify(r.body));
  assert.match(r.body.output, /Constructor\(\);/);
});

test("name lists sent once are kept under their MD5 for later requests", async () => {
  const lists = { functions: '["q"]', arrays: "[]", variables: '["total"]' };
  const key = require("crypto").createHash("md5").update(`${lists.functions}\n${lists.arrays}\n${lists.variables}`).digest("hex");
  const code = "x = q(2)\nSub S()\n  total = 1\nEnd Sub";
  const plain = await request("translate", { code, ...lists });
  assert.strictEqual((await request("translate", { code, names: "0".repeat(32) })).body.unknownNames, true);
  const first = await request("translate", { code, names: key, ...lists });
  const later = await request("translate", { code, names: key });
  for (const answer of [first, later]) assert.deepStrictEqual(answer.body, plain.body);
  assert.match(plain.body.output, /q\(2\)/);
  // Only the key of the lists as sent is kept; a key the service did not make is unknown.
  await request("translate", { code, names: "f".repeat(32), ...lists });
  assert.strictEqual((await request("translate", { code, names: "f".repeat(32) })).body.unknownNames, true);
});

test("a translation asking for the formatter comes back formatted, as the formatter answers it", async () => {
  const code = "Sub S()\nIf x Then y = 1 + 2\nEnd Sub";
  const raw = await request("translate", { code });
  const options = JSON.stringify({ tabWidth: 4 });
  const formatter = await request("prettier", { code: raw.body.output, options });
  const r = await request("translate", { code, format: options });
  assert.strictEqual(r.body.formatted, true);
  assert.strictEqual(r.body.output, formatter.body.code);
  // A formatter that fails leaves the output as translated and says so.
  const failed = await request("translate", { code, format: JSON.stringify({ parser: "json" }) });
  assert.deepStrictEqual([failed.body.formatted, failed.body.output], [false, raw.body.output]);
  // Errors, unknown name lists and script elements are answered as without the formatter.
  for (const fields of [{ code: "For i = 1" }, { code, names: "0".repeat(32) }, { code: "JavaScript\n<script>a=1</script>\nEnd JavaScript" }]) {
    const plain = await request("translate", fields), asked = await request("translate", { ...fields, format: "null" });
    assert.deepStrictEqual(asked.body, plain.body);
  }
});

test("lint answers JSHint's codes and reasons", async () => {
  const config = JSON.stringify({ asi: true, esversion: 9 });
  const r = await request("lint", { code: "var a = 1 x", config, globals: '["MsgBox"]' });
  assert.ok(r.body.errors.some((e) => e && e.code === "W030" && e.reason));
  const clean = await request("lint", { code: "MsgBox(1);", config, globals: '["MsgBox"]' });
  assert.deepStrictEqual(clean.body.errors, []);
  const failed = await request("lint", { code: "x", config: "{", globals: "[]" });
  assert.ok(failed.body.errors.length && failed.body.errors[0].reason);
});

test("eslint runs the rules it is given and nothing from disk", async () => {
  const rules = { overrideConfig: { rules: { "no-undef": "error", semi: ["warn", "always"] } } };
  const r = await request("eslint", { code: "var a = 1\nfoo(window);\n", filename: "Code1.js", config: rules }, { json: true });
  assert.match(r.body, /^Code1\.js\n/);
  assert.match(r.body, /'foo' is not defined/);
  assert.doesNotMatch(r.body, /'window' is not defined/);
  assert.match(r.body, /semi/);
  assert.strictEqual((await request("eslint", { code: "var a = 1;\n" }, { json: true })).body, "");
  // A rule of a plugin is not loaded but reported.
  const plugin = await request("eslint", { code: "x;", config: { overrideConfig: { rules: { "evil/run": "error" } } } }, { json: true });
  assert.match(plugin.body, /plugin/i);
});

test("prettier formats with plain options only and reports errors", async () => {
  const r = await request("prettier", { code: "function f(){return 1}", options: JSON.stringify({ tabWidth: 4, plugins: ["/tmp/x.js"], parser: "/tmp/y.js" }) });
  assert.strictEqual(r.body.code, "function f() {\n    return 1;\n}\n");
  assert.ok(!r.body.error);
  assert.strictEqual((await request("prettier", { code: "a=1", options: "null" })).body.code, "a = 1;\n");
  const bad = await request("prettier", { code: "var a = (", options: "null" });
  assert.strictEqual(bad.body.error.name, "SyntaxError");
  assert.ok(bad.body.error.message);
});

test("jsmin answers the minified text", async () => {
  const r = await request("jsmin", { code: "var  a = 1; // note\n\nvar b = 2;\n" });
  assert.strictEqual(r.body, "var a=1;var b=2;");
  // Licence comments stay; code that does not parse is an error, not an answer.
  assert.strictEqual((await request("jsmin", { code: "/*! MIT */\nvar  a;" })).body, "/*! MIT */\nvar a;");
  assert.strictEqual((await request("jsmin", { code: "var a = (" })).status, 500);
});

test("the obfuscator takes older option names and keeps behaviour", async () => {
  const code = "function add(a, b) { return a + b; } var result = add(2, 3) + '!';";
  for (const preset of [LOW, { ...HIGH, debugProtection: false }]) {
    const r = await request("javascript-obfuscator", { code, obfuscatorSettings: JSON.stringify(preset) });
    assert.strictEqual(r.status, 200);
    assert.strictEqual(typeof r.body, "string");
    assert.notStrictEqual(r.body, code);
    const ctx = vm.createContext({});
    vm.runInContext(r.body, ctx, { timeout: 60000 });  // only ends a hung run
    assert.strictEqual(ctx.result, "5!");
  }
  assert.strictEqual((await request("javascript-obfuscator", { code, obfuscatorSettings: JSON.stringify(HIGH) })).status, 200);
  const bad = await request("javascript-obfuscator", { code: "var a = (", obfuscatorSettings: "{}" });
  assert.notStrictEqual(bad.status, 200);
});

test("requests from web pages or for other hosts are refused", async () => {
  const CASES = [
    [{ Origin: "http://example.test" }, 403],
    [{ Origin: "null" }, 403],
    [{ Host: "evil.test" }, 403],
    [{ Host: `127.0.0.1.evil.test:${port}` }, 403],
    [{ Host: `localhost:${port + 1 > 65535 ? 1 : port + 1}` }, 403],
    [{ Host: `localhost:${port}` }, 200],
  ];
  for (const [headers, status] of CASES) {
    const r = await request("jsmin", { code: "var a;" }, { headers });
    assert.strictEqual(r.status, status, JSON.stringify(headers));
  }
  assert.strictEqual((await request("jsmin", {}, { method: "GET" })).status, 405);
  assert.strictEqual((await request("__proto__", {})).status, 404);
  assert.strictEqual((await request("nothing", {})).status, 404);
});

test("a request the service cannot read is answered 400, and the service goes on", async () => {
  const CASES = [
    ["%E0%A4%A", {}],  // a path that is no URL-encoded UTF-8
    ["%", {}],
    ["eslint", { json: true, raw: "{\"code\": " }],  // JSON cut short
  ];
  for (const [op, options] of CASES) {
    const r = await request(op, {}, options);
    assert.strictEqual(r.status, 400, op);
    assert.match(r.body.error, /^Bad request: /, op);
  }
  assert.strictEqual((await request("jsmin", { code: "var a = 1;" })).status, 200);
});

test("nothing but the port ever reaches standard output", async () => {
  await request("translate", { code: "JavaScript\nconsole.log('x')\nEnd JavaScript" });
  await request("eslint", { code: "console.log(1)" }, { json: true });
  assert.match(stdout, /^\d+\n$/);
});

function rawRequest(op, { headers = {}, body = null, chunks = 0, chunk = null } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, path: "/" + op, method: "POST", agent: false, headers }, (res) => {
      let text = "";
      res.setEncoding("utf8");
      res.on("data", (c) => (text += c));
      res.on("end", () => resolve({ status: res.statusCode, body: text }));
    });
    req.on("error", reject);
    if (body !== null) return req.end(body);
    let sent = 0;
    const more = () => {
      while (sent < chunks) {
        sent++;
        if (!req.write(chunk)) return req.once("drain", more);
      }
      req.end();
    };
    more();
  });
}

test("a body over the limit gets its 413, declared or sent", async () => {
  const declared = await rawRequest("translate", { headers: { "Content-Length": String(65 * 1024 * 1024) }, body: "" });
  assert.strictEqual(declared.status, 413);
  const sent = await rawRequest("translate", { chunks: 66, chunk: Buffer.alloc(1024 * 1024, "a") });
  assert.strictEqual(sent.status, 413);
  // The service still answers afterwards.
  assert.strictEqual((await request("translate", { code: "x = 1", functions: "[]", arrays: "[]" })).status, 200);
});

test("a long obfuscation does not hold up a short translation", async () => {
  const code = Array.from({ length: 400 }, (_, i) => `function f${i}(a) { var s = "text ${i}"; return a + s.length * ${i}; }`).join("\n");
  let slowDone = false;
  const before = serviceCpu();
  const slow = request("javascript-obfuscator", { code, obfuscatorSettings: JSON.stringify(HIGH) })
    .then((r) => { slowDone = true; return r; });
  // The obfuscation is under way once the service works on it.
  for (const end = Date.now() + 120000; !slowDone && serviceCpu() < before + 5 && Date.now() < end;)  // a hung run only
    await new Promise((r) => setTimeout(r, 5));
  assert.ok(!slowDone, "the obfuscation ended before the translation was asked: too small to tell");
  const quick = await request("translate", { code: "x = 1", functions: "[]", arrays: "[]" });
  const waited = slowDone;
  assert.strictEqual(quick.status, 200);
  const done = await slow;
  assert.strictEqual(done.status, 200);
  assert.ok(!waited, "the translation waited for the obfuscation");
});

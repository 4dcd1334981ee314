// Runs BASIC corpus programs the way a generated application does: the real
// tool service translates (and formats, as the environment's client does),
// the real runtime is loaded into a fresh context, then the program, then
// the page's start-up. What the program prints is gathered line by line.
//
// A program is a .bas file whose leading comment lines say what it must do:
//   '> text         one expected line of output ("'>" alone: an empty line)
//   '! error TEXT   translation must fail with exactly one error starting with TEXT
//   '! uncaught T   the run must end in an uncaught error whose text holds T
//   '! gap REASON   known translator gap: reported, not counted as a failure
//   '! locale TAG   Tarn.locale for the run (default en-US)
//   '! element ID   the page holds an element with this id (a global, as in browsers)
//   '! fire ID EV   after start-up, fire event EV on element ID (or "window")
//   '! functions N  names (comma separated) the project declares as functions elsewhere
//   '! arrays N     names the project declares as arrays elsewhere
//   '! variables N  names the project declares as module-level variables elsewhere
//   '! appinfo JSON what the page passes to Tarn.setAppInfo before start-up
//   '! search TEXT  the page address's query part (location.search)
//   '! navigates U  the program sends the page to address U (location.assign
//                   or location.href); each directive is one navigation, in order
//   '! sqlite       the runtime's SQL words get a SQLite database (sql.js, from
//                   the runtime tests' packages; the program is skipped without it)
//   '! server       the global ServerUrl is the address of a local HTTP server
//                   (/echo answers the method and body, /data.json a JSON list)
// Other leading comment lines describe the program.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const vm = require("vm");
const { spawn } = require("child_process");

// Dates are wall-clock values; a zone with daylight saving shows where
// code mixes them up with UTC.
process.env.TZ = "America/New_York";

const ROOT = process.env.KESTREL_SOURCE_DIR || path.resolve(__dirname, "..", "..");
const SERVICE = path.join(ROOT, "data", "node", "tarnserve.js");
const RUNTIME = fs.readFileSync(path.join(ROOT, "data", "tarn", "tarn.js"), "utf8");
const CORPUS = path.join(__dirname, "corpus");

// Bounds that only end a hung program: a loaded machine runs slowly.
const RUN_MS = 60000;     // synchronous part of one program
const TIMER_MS = 3000;    // longest timer delay; longer ones fire after this
const SETTLE_MS = 60000;  // timers and promises after it

// ---- the tool service ----

class Service {
  async start() {
    this.child = spawn(process.execPath, [SERVICE], { stdio: ["ignore", "pipe", "pipe"] });
    this.stderr = "";
    this.child.stderr.on("data", (d) => { this.stderr = (this.stderr + d).slice(-4000); });
    let first = "";
    this.port = await new Promise((resolve, reject) => {
      this.child.stdout.on("data", (d) => {
        first += d;
        if (first.includes("\n")) resolve(Number(first.split("\n")[0]));
      });
      this.child.on("exit", (code) => reject(new Error(`tool service ended with ${code}: ${this.stderr}`)));
    });
    return this;
  }

  stop() {
    if (this.child) this.child.kill();
  }

  // One operation, form fields URL-encoded, as the environment's client sends them.
  post(op, fields) {
    const body = new URLSearchParams(fields).toString();
    return new Promise((resolve, reject) => {
      const req = http.request({ host: "127.0.0.1", port: this.port, path: "/" + op, method: "POST", agent: false,
        headers: { "Content-Type": "application/x-www-form-urlencoded" } }, (res) => {
        let text = "";
        res.setEncoding("utf8");
        res.on("data", (c) => (text += c));
        res.on("end", () => {
          try { resolve(JSON.parse(text)); } catch (e) { reject(new Error(`${op} answered no JSON: ${text.slice(0, 200)}`)); }
        });
      });
      req.on("error", reject);
      req.end(body);
    });
  }

  // The client's translate: carriage returns out, then the formatter over
  // the output (its unformatted text when the formatter fails).
  async translate(code, functions = [], arrays = [], variables = []) {
    const r = await this.post("translate", { code: code.replace(/\r/g, ""),
      functions: JSON.stringify(functions), arrays: JSON.stringify(arrays.filter((a) => !functions.includes(a))),
      variables: JSON.stringify(variables) });
    if (r.error) return { errors: Array.isArray(r.error) ? r.error : [String(r.error)], js: "" };
    if (String(r.output).includes("<script>")) return { errors: null, js: r.output };
    const p = await this.post("prettier", { code: r.output, options: "null" });
    if (p && typeof p.code === "string" && !p.error) return { errors: null, js: p.code, raw: r.output };
    return { errors: null, js: r.output, raw: r.output, formatError: p && p.error ? p.error.message : "no code" };
  }
}

// ---- corpus files ----

function readProgram(file) {
  const source = fs.readFileSync(file, "utf8").replace(/\r/g, "");
  const spec = { file, name: path.relative(CORPUS, file).replace(/\\/g, "/").replace(/\.bas$/, ""), source,
    expected: [], error: null, uncaught: null, gap: null, locale: "en-US", elements: [], fire: [], functions: [], arrays: [], variables: [], about: [],
    appinfo: null, search: null, server: false, sqlite: false, navigates: [] };
  for (const line of source.split("\n")) {
    if (!line.startsWith("'")) break;
    let m;
    if ((m = /^'>(?: (.*))?$/.exec(line))) spec.expected.push(m[1] === undefined ? "" : m[1]);
    else if ((m = /^'! (\w+)(?: (.*))?$/.exec(line))) {
      const [, key, value = ""] = m;
      const list = () => value.split(",").map((s) => s.trim()).filter(Boolean);
      switch (key) {
        case "error": spec.error = value; break;
        case "uncaught": spec.uncaught = value; break;
        case "gap": spec.gap = value || "translator gap"; break;
        case "locale": spec.locale = value; break;
        case "element": spec.elements.push(...list()); break;
        case "fire": { const [id, ev] = value.split(/\s+/); spec.fire.push({ id, ev }); break; }
        case "functions": spec.functions.push(...list()); break;
        case "arrays": spec.arrays.push(...list()); break;
        case "variables": spec.variables.push(...list()); break;
        case "appinfo": spec.appinfo = JSON.parse(value); break;
        case "search": spec.search = value; break;
        case "navigates": spec.navigates.push(value); break;
        case "server": spec.server = true; break;
        case "sqlite": spec.sqlite = true; break;
        default: throw new Error(`${file}: unknown directive '! ${key}`);
      }
    } else spec.about.push(line.replace(/^'\s?/, ""));
  }
  return spec;
}

function listPrograms(dir = CORPUS) {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...listPrograms(p));
    else if (entry.name.endsWith(".bas")) out.push(p);
  }
  return out;
}

// ---- a page without a browser ----

function eventTarget(obj) {
  const listeners = {};
  obj.addEventListener = (ev, fn) => { (listeners[ev] = listeners[ev] || []).push(fn); };
  obj.removeEventListener = (ev, fn) => { listeners[ev] = (listeners[ev] || []).filter((f) => f !== fn); };
  // The on{event} property first, as a browser runs it, then the listeners.
  obj.fire = (ev) => {
    const event = { type: ev, target: obj, currentTarget: obj, preventDefault() {}, stopPropagation() {} };
    if (typeof obj["on" + ev] === "function") obj["on" + ev](event);
    for (const fn of listeners[ev] || []) fn.call(obj, event);
  };
  return obj;
}

function element(id) {
  return eventTarget({ id, tagName: "DIV", style: {}, value: "", innerHTML: "", textContent: "", children: [] });
}

// The runtime tests' WebSQL shim over sql.js; every transaction counts as
// pending work until its last callback has run.
const WEBSQL = path.join(ROOT, "tests", "tarn", "support", "websql.js");
function sqliteMissing() {
  try { require.resolve("sql.js", { paths: [path.dirname(WEBSQL)] }); return false; } catch (e) { return "sql.js is not installed (npm ci in tests/tarn)"; }
}
async function sqliteBackend(begin, end, fail) {
  const open = await require(WEBSQL).makeBackend();
  return (...a) => {
    const db = open(...a);
    return {
      transaction(body, onError, onSuccess) {
        begin();
        const settle = (fn, arg) => { try { if (fn) fn(arg); } catch (e) { fail(e); } finally { end(); } };
        db.transaction(body, (e) => settle(onError, e), () => settle(onSuccess));
      },
    };
  };
}

// One small HTTP server on the loopback address for the network words.
let server = null, serverHandle = null;
function localServer() {
  if (server) return server;
  server = new Promise((resolve) => {
    const s = http.createServer((req, res) => {
      let body = "";
      req.on("data", (c) => (body += c));
      req.on("end", () => {
        const url = new URL(req.url, "http://127.0.0.1");
        if (url.pathname === "/data.json") {
          res.writeHead(200, { "Content-Type": "application/json" });
          res.end(JSON.stringify({ items: ["a", "b"], query: url.search }));
        } else if (url.pathname === "/echo") {
          res.writeHead(200, { "Content-Type": "text/plain" });
          res.end(`${req.method} ${body}${url.search}`);
        } else {
          res.writeHead(404);
          res.end("missing");
        }
      });
    });
    serverHandle = s;
    s.listen(0, "127.0.0.1", () => { resolve(`http://127.0.0.1:${s.address().port}`); });
  });
  return server;
}

function closeServer() {
  if (serverHandle) { serverHandle.closeAllConnections(); serverHandle.close(); }
  server = serverHandle = null;
}

// Runs translated JavaScript; answers { lines, errors (console.error), uncaught }.
async function runJs(js, spec) {
  const lines = [];
  const logged = [];
  const say = (sink) => (...a) => sink.push(...a.map((x) => (typeof x === "string" ? x : String(x))).join(" ").split("\n"));
  let pending = 0;
  const timers = new Map();
  let uncaught = null;
  const guard = (fn) => (...a) => {
    try { fn(...a); } catch (e) { uncaught = uncaught || e; }
  };
  const ctx = vm.createContext({});
  const g = vm.runInContext("globalThis", ctx);
  const elements = new Map([...spec.elements, ...spec.fire.map((f) => f.id)].filter((id) => id !== "window").map((id) => [id, element(id)]));
  Object.assign(g, {
    console: { log: say(lines), info: say(lines), warn: say(logged), error: say(logged), debug: say(logged) },
    setTimeout: (fn, ms, ...rest) => {
      pending++;
      const h = setTimeout(() => { pending--; timers.delete(h); guard(fn)(...rest); }, Math.min(Number(ms) || 0, TIMER_MS));
      timers.set(h, "timeout");
      return h;
    },
    clearTimeout: (h) => { if (timers.delete(h)) { pending--; clearTimeout(h); } },
    setInterval: (fn, ms, ...rest) => {
      pending++;
      const h = setInterval(guard(fn), Math.max(Number(ms) || 0, 1), ...rest);
      timers.set(h, "interval");
      return h;
    },
    clearInterval: (h) => { if (timers.delete(h)) { pending--; clearInterval(h); } },
    queueMicrotask,
    // Web platform classes every browser has and the runtime may use.
    URL, URLSearchParams, TextEncoder, TextDecoder,
    document: { getElementById: (id) => elements.get(id) || null, body: element("body") },
  });
  g.window = g;
  g.self = g;
  eventTarget(g);
  for (const [id, el] of elements) g[id] = el;
  // The page's address; a navigation is recorded, the page stays.
  const navigated = [];
  const search = spec.search !== null ? spec.search : "";
  const address = "http://127.0.0.1/index.html" + search;
  g.location = {
    search,
    get href() { return address; },
    set href(u) { navigated.push(String(u)); },
    assign(u) { navigated.push(String(u)); },
  };
  if (spec.server) {
    g.ServerUrl = await localServer();
    // The runtime's requests without a browser go through fetch; the run
    // waits for them like for timers.
    g.fetch = (...a) => {
      pending++;
      return fetch(...a).then(async (r) => {
        const body = await r.text();
        return { ok: r.ok, status: r.status, statusText: r.statusText, text: async () => body };
      }).finally(() => setTimeout(() => pending--, 5));
    };
  }
  const cleanup = () => { for (const [h, kind] of timers) (kind === "interval" ? clearInterval : clearTimeout)(h); };
  try {
    vm.runInContext(RUNTIME, ctx, { filename: "tarn.js" });
    g.Tarn.locale = spec.locale;
    if (spec.appinfo) g.Tarn.setAppInfo(spec.appinfo);
    if (spec.sqlite) g.Tarn.setSqlBackend(await sqliteBackend(() => pending++, () => setTimeout(() => pending--, 5), (e) => { uncaught = uncaught || e; }));
    try {
      vm.runInContext(js, ctx, { filename: "code.js", timeout: RUN_MS });
      // The page's own wiring of {id}_on{event}, then its start-up.
      for (const [id, el] of elements) {
        for (const f of spec.fire.filter((x) => x.id === id)) {
          const handler = g[`${id}_on${f.ev}`];
          if (typeof handler === "function") el["on" + f.ev] = () => handler();
        }
      }
      g.Tarn.startApp("");
      g.fire("load");
      for (const f of spec.fire) (f.id === "window" ? g : elements.get(f.id)).fire(f.ev);
    } catch (e) {
      uncaught = e;
    }
    // Let timers and promises finish; a rejected promise of an Async Sub is uncaught too.
    // (The test runner's own listener would fail the test instead, so it
    // steps aside while the program settles.)
    const onRejection = (e) => { uncaught = uncaught || e; };
    const others = process.listeners("unhandledRejection");
    process.removeAllListeners("unhandledRejection");
    process.on("unhandledRejection", onRejection);
    const deadline = Date.now() + SETTLE_MS;
    let quiet = 0;
    while (quiet < 3) {
      await new Promise((resolve) => setImmediate(resolve));
      quiet = pending === 0 ? quiet + 1 : 0;
      if (Date.now() > deadline) { uncaught = uncaught || new Error("still waiting for timers after the run"); break; }
      if (pending) await new Promise((resolve) => setTimeout(resolve, 2));
    }
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off("unhandledRejection", onRejection);
    for (const l of others) process.on("unhandledRejection", l);
  } finally {
    cleanup();
  }
  return { lines, logged, uncaught, navigated };
}

function describeError(e) {
  if (!e) return "";
  const name = e.name || (e.constructor && e.constructor.name) || "Error";
  return `${name}: ${e.message !== undefined ? e.message : String(e)}`;
}

// Translates and runs one program against what its header expects.
// Answers { ok, problem, js }.
async function check(service, spec) {
  const t = await service.translate(spec.source, spec.functions, spec.arrays, spec.variables);
  if (spec.error !== null) {
    if (!t.errors) return { ok: false, problem: `translation succeeded; expected the error "${spec.error}"`, js: t.js };
    if (t.errors.length !== 1) return { ok: false, problem: `expected one error, got ${t.errors.length}:\n  ${t.errors.join("\n  ")}` };
    if (!t.errors[0].startsWith(spec.error)) return { ok: false, problem: `expected an error starting "${spec.error}", got "${t.errors[0]}"` };
    return { ok: true };
  }
  if (t.errors) return { ok: false, problem: `translation failed:\n  ${t.errors.join("\n  ")}` };
  const r = await runJs(t.js, spec);
  const js = t.js + (t.formatError ? `\n// (formatter: ${t.formatError})` : "");
  const err = describeError(r.uncaught);
  if (spec.uncaught !== null) {
    if (!r.uncaught) return { ok: false, problem: `expected an uncaught error with "${spec.uncaught}"; none`, js };
    if (!err.includes(spec.uncaught)) return { ok: false, problem: `expected an uncaught error with "${spec.uncaught}", got ${err}`, js };
  } else if (r.uncaught) {
    return { ok: false, problem: `uncaught ${err}\nprinted so far: ${JSON.stringify(r.lines)}`, js };
  }
  if (spec.navigates.length || r.navigated.length) {
    if (JSON.stringify(spec.navigates) !== JSON.stringify(r.navigated)) {
      return { ok: false, problem: `navigations: expected ${JSON.stringify(spec.navigates)}, got ${JSON.stringify(r.navigated)}`, js };
    }
  }
  const want = spec.expected, got = r.lines;
  if (want.length !== got.length || want.some((w, i) => w !== got[i])) {
    const n = Math.max(want.length, got.length);
    const rows = [];
    for (let i = 0; i < n; i++) {
      const mark = want[i] === got[i] ? "  " : "≠ ";
      rows.push(`${mark}${String(i + 1).padStart(3)} expected ${JSON.stringify(want[i])}  printed ${JSON.stringify(got[i])}`);
    }
    return { ok: false, problem: `output differs:\n${rows.join("\n")}${r.logged.length ? "\nconsole.error: " + r.logged.join(" | ") : ""}`, js };
  }
  return { ok: true };
}

module.exports = { Service, readProgram, listPrograms, check, runJs, closeServer, sqliteMissing, CORPUS, ROOT };

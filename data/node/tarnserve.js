// Kestrel's tool service: BASIC translation, JSHint, ESLint, the formatter,
// the minifier and the obfuscator behind one HTTP server on 127.0.0.1.
// The first line on standard output is the port; nothing else goes there.
// Only the environment on this machine may drive it: a request from a web
// page (Origin header) or for another host name is refused, and no tool
// reads configuration or plugins from disk.
"use strict";

const http = require("http");
const os = require("os");
const path = require("path");
const v8 = require("v8");
const vm = require("vm");
const { Worker } = require("worker_threads");

const ops = require(path.join(__dirname, "toolops.js"));

const MAX_BODY = 64 * 1024 * 1024;
// All bodies being received together hold no more than this.
const MAX_IN_FLIGHT = 192 * 1024 * 1024;
// Tools that can take seconds run in worker threads, so that a short
// translation is never held up behind them.
const HEAVY = new Set(["lint", "eslint", "prettier", "jsmin", "javascript-obfuscator"]);
const WORKERS = Math.max(2, Math.min(4, os.cpus().length));
let inFlight = 0;
const log = (...a) => process.stderr.write(a.join(" ") + "\n");

// Tools that print must not disturb the port line's reader.
function keepStdoutForThePort() {
  for (const name of ["log", "info", "debug", "dir", "table"]) console[name] = (...a) => log(...a.map(String));
  process.stdout.write = (chunk, enc, cb) => process.stderr.write(chunk, enc, cb);
}

function send(res, status, value, json) {
  const body = json !== undefined ? json : JSON.stringify(value === undefined ? null : value);
  res.writeHead(status, { "Content-Type": "application/json; charset=utf-8", "Content-Length": Buffer.byteLength(body) });
  res.end(body);
}

function allowedHost(host, port) {
  if (!host) return false;
  const m = /^(127\.0\.0\.1|localhost)(?::(\d+))?$/i.exec(host.trim());
  return !!m && (m[2] === undefined || Number(m[2]) === port);
}

// A worker whose heap a job left above this is retired: the engine keeps
// the pages a large job took long after the job (a formatted 100,000-line
// module left 1.8 GB).
const RECYCLE_HEAP = 160 * 1024 * 1024;

// A pool of up to `size` workers; a job waits for a free one, and the worker
// freed last takes it: the one whose tools the engine has compiled furthest,
// so that one request at a time is not spread over cold workers. A worker
// that dies fails its job and is replaced; one that is retired is replaced
// only when a job finds no worker free.
class Pool {
  constructor(size, limits, recycleHeap = RECYCLE_HEAP) {
    this.limits = limits;
    this.recycleHeap = recycleHeap;
    this.idle = [];
    this.queue = [];
    this.jobs = new Map();
    this.next = 1;
    this.size = size;
    this.count = 0;
    for (let i = 0; i < size; i++) this.idle.push(this.spawn());
  }
  spawn() {
    const w = new Worker(path.join(__dirname, "toolworker.js"), this.limits ? { resourceLimits: this.limits } : undefined);
    this.count++;
    w.unref();
    w.on("message", (m) => {
      const job = this.jobs.get(m.id);
      this.jobs.delete(m.id);
      w.job = null;
      if (m.heap > this.recycleHeap) this.retire(w);
      else this.release(w);
      if (!job) return;
      if (m.error !== undefined) job.reject(Object.assign(new Error(m.error), m.status ? { status: m.status } : {}));
      else job.resolve(m.value);
    });
    w.on("error", (e) => log("tarnserve: worker", e && e.stack ? e.stack : String(e)));
    w.on("exit", () => {
      if (w.job) {
        this.jobs.delete(w.job.id);
        w.job.reject(new Error("The tool ended unexpectedly"));
      }
      this.idle = this.idle.filter((x) => x !== w);
      if (!w.retired) {
        this.count--;
        this.release(this.spawn());
      }
    });
    return w;
  }
  retire(w) {
    w.retired = true;
    this.count--;
    w.terminate();
    if (this.queue.length) this.release(this.spawn());
  }
  release(w) {
    const job = this.queue.shift();
    if (job) this.start(w, job);
    else if (!this.idle.includes(w)) this.idle.push(w);
  }
  start(w, job) {
    w.job = job;
    this.jobs.set(job.id, job);
    w.postMessage({ id: job.id, name: job.name, input: job.input });
  }
  run(name, input) {
    return new Promise((resolve, reject) => {
      const job = { id: this.next++, name, input, resolve, reject };
      const w = this.idle.pop() || (this.count < this.size ? this.spawn() : null);
      if (w) this.start(w, job);
      else this.queue.push(job);
    });
  }
}

// The main thread holds each body and answer while it passes them on; after a
// large one the engine may keep the heap it grew to for many seconds, so the
// service collects as soon as no request is left.
const COLLECT_HEAP = 96 * 1024 * 1024;
let collect = null, active = 0;
function collectWhenIdle() {
  if (active > 0 || v8.getHeapStatistics().total_heap_size < COLLECT_HEAP) return;
  if (!collect) {
    v8.setFlagsFromString("--expose-gc");
    collect = vm.runInNewContext("gc");
  }
  setImmediate(() => { if (active === 0) collect(); });
}

let pool = null, translations = null;
const tools = () => (pool = pool || new Pool(WORKERS));
function runOp(name, op, input) {
  return HEAVY.has(name) ? tools().run(name, input) : op.run(input);
}

function tooLarge() {
  return Object.assign(new Error("Request too large"), { status: 413 });
}

// The body as text. Past the limit the rest is read and dropped, so that
// the client gets its 413 instead of a closed connection; bodies in flight
// together are capped.
function readBody(req) {
  return new Promise((resolve, reject) => {
    const declared = Number(req.headers["content-length"]);
    if (declared > MAX_BODY) return reject(tooLarge());
    const chunks = [];
    let size = 0, held = 0, failed = null;
    const drop = () => { inFlight -= held; held = 0; chunks.length = 0; };
    req.on("data", (c) => {
      if (failed) return;
      size += c.length;
      if (size > MAX_BODY) failed = tooLarge();
      else if (inFlight + c.length > MAX_IN_FLIGHT) failed = Object.assign(new Error("The tool service is busy"), { status: 503 });
      if (failed) { drop(); reject(failed); return; }
      chunks.push(c);
      held += c.length;
      inFlight += c.length;
    });
    req.on("end", () => {
      if (failed) return;
      const text = Buffer.concat(chunks).toString("utf8");
      drop();
      resolve(text);
    });
    req.on("error", (e) => { drop(); reject(e); });
    req.on("close", drop);
  });
}

// The length of a URL-encoded field's value as sent (0 when absent): at
// least the length of the decoded text.
function fieldLength(body, field) {
  const key = field + "=";
  let at = body.startsWith(key) ? 0 : body.indexOf("&" + key);
  if (at < 0) return 0;
  if (body[at] === "&") at += 1;
  const start = at + key.length, end = body.indexOf("&", start);
  return (end < 0 ? body.length : end) - start;
}

// What the client sent cannot be read: its fault (400), not the service's.
function badRequest(read) {
  try {
    return read();
  } catch (e) {
    throw Object.assign(new Error(`Bad request: ${e && e.message ? e.message : e}`), { status: 400 });
  }
}

function createServer() {
  const server = http.createServer(async (req, res) => {
    active++;
    res.on("close", () => { active--; collectWhenIdle(); });
    try {
      const port = server.address().port;
      if (req.headers.origin !== undefined) return send(res, 403, { error: "Forbidden" });
      if (!allowedHost(req.headers.host, port)) return send(res, 403, { error: "Forbidden" });
      if (req.method !== "POST") return send(res, 405, { error: "Only POST" });
      const name = badRequest(() => decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname.slice(1)));
      const op = Object.prototype.hasOwnProperty.call(ops.OPERATIONS, name) ? ops.OPERATIONS[name] : null;
      if (!op) return send(res, 404, { error: `No operation ${name}` });
      const text = await readBody(req);
      // A large module is decoded, translated and written as JSON in a
      // worker of its own, one after another, with a memory limit: the main
      // thread stays free for the small ones. A translation to be formatted
      // (a generation's) is translated and formatted in one of the tools'
      // workers, so that several go on at once. Long name lists beside an
      // unformatted small module stay here, where later requests find them
      // by their key. (Each worker keeps name lists of its own; it answers
      // unknownNames for lists it has not seen.)
      const large = name === "translate" && fieldLength(text, "code") > ops.LARGE_TRANSLATE_CHARS;
      if (large || (name === "translate" && fieldLength(text, "format") > 0)) {
        if (large) translations = translations || new Pool(1, { maxOldGenerationSizeMb: 3072 });
        const answer = await (large ? translations : tools()).run("translate", text).catch((e) => JSON.stringify({
          error: [`Internal translator error: ${e && e.message ? e.message : e}`], output: "", version: ops.LANGUAGE_VERSION }));
        return send(res, 200, undefined, answer);
      }
      const input = op.json ? badRequest(() => JSON.parse(text || "{}")) : Object.fromEntries(new URLSearchParams(text));
      send(res, 200, await runOp(name, op, input));
    } catch (e) {
      log("tarnserve:", e && e.stack ? e.stack : String(e));
      if (res.headersSent) return;
      if (e.status === 413 || e.status === 503) {
        // Answer now, drop what the client still sends, then close.
        res.setHeader("Connection", "close");
        req.resume();
        const limit = setTimeout(() => req.destroy(), 10000);
        limit.unref();
        req.on("end", () => clearTimeout(limit));
      }
      send(res, e.status || 500, { error: String(e && e.message ? e.message : e) });
    }
  });
  server.on("clientError", (err, socket) => socket.destroy());
  return server;
}

if (require.main === module) {
  const server = createServer();
  server.listen(0, "127.0.0.1", () => {
    process.stdout.write(`${server.address().port}\n`);
    keepStdoutForThePort();
  });
  process.on("uncaughtException", (e) => log("tarnserve: uncaught", e && e.stack ? e.stack : String(e)));
  process.on("unhandledRejection", (e) => log("tarnserve: unhandled", e && e.stack ? e.stack : String(e)));
}

module.exports = { createServer, allowedHost, Pool };

// Kestrel's tool service: BASIC translation, JSHint, ESLint, the formatter,
// the minifier and the obfuscator behind one HTTP server on 127.0.0.1.
// The first line on standard output is the port; nothing else goes there.
// Only the environment on this machine may drive it: a request from a web
// page (Origin header) or for another host name is refused, and no tool
// reads configuration or plugins from disk.
"use strict";

const http = require("http");
const path = require("path");

const ops = require(path.join(__dirname, "toolops.js"));

const MAX_BODY = 64 * 1024 * 1024;
const log = (...a) => process.stderr.write(a.join(" ") + "\n");

// Tools that print must not disturb the port line's reader.
function keepStdoutForThePort() {
  for (const name of ["log", "info", "debug", "dir", "table"]) console[name] = (...a) => log(...a.map(String));
  process.stdout.write = (chunk, enc, cb) => process.stderr.write(chunk, enc, cb);
}

function send(res, status, value) {
  const body = JSON.stringify(value === undefined ? null : value);
  res.writeHead(status, { "Content-Type": "application/json; charset=utf-8", "Content-Length": Buffer.byteLength(body) });
  res.end(body);
}

function allowedHost(host, port) {
  if (!host) return false;
  const m = /^(127\.0\.0\.1|localhost)(?::(\d+))?$/i.exec(host.trim());
  return !!m && (m[2] === undefined || Number(m[2]) === port);
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on("data", (c) => {
      size += c.length;
      if (size > MAX_BODY) { reject(Object.assign(new Error("Request too large"), { status: 413 })); req.destroy(); return; }
      chunks.push(c);
    });
    req.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    req.on("error", reject);
  });
}

function createServer() {
  const server = http.createServer(async (req, res) => {
    try {
      const port = server.address().port;
      if (req.headers.origin !== undefined) return send(res, 403, { error: "Forbidden" });
      if (!allowedHost(req.headers.host, port)) return send(res, 403, { error: "Forbidden" });
      if (req.method !== "POST") return send(res, 405, { error: "Only POST" });
      const name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname.slice(1));
      const op = Object.prototype.hasOwnProperty.call(ops.OPERATIONS, name) ? ops.OPERATIONS[name] : null;
      if (!op) return send(res, 404, { error: `No operation ${name}` });
      const text = await readBody(req);
      const input = op.json ? JSON.parse(text || "{}") : Object.fromEntries(new URLSearchParams(text));
      send(res, 200, await op.run(input));
    } catch (e) {
      log("tarnserve:", e && e.stack ? e.stack : String(e));
      if (!res.headersSent) send(res, e.status || 500, { error: String(e && e.message ? e.message : e) });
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

module.exports = { createServer, allowedHost };

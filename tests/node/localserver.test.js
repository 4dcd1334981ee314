// The local static server: connections that send nothing, or their headers
// too slowly, are dropped; a real request is still answered.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const { spawn } = require("child_process");
const fs = require("fs");
const http = require("http");
const net = require("net");
const os = require("os");
const path = require("path");
const readline = require("readline");
const { NODE_DIR } = require("./support.js");

function startServer(folder) {
  const child = spawn(process.execPath, [path.join(NODE_DIR, "local-server.js"), folder, "0"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  return new Promise((resolve, reject) => {
    child.on("error", reject);
    readline.createInterface({ input: child.stdout }).once("line", (line) => {
      const port = Number(line);
      if (!(port > 0)) return reject(new Error(`no port: ${line}`));
      resolve({ child, port });
    });
  });
}

// Resolves when the server closes the connection.
function closed(socket) {
  return new Promise((resolve) => socket.on("close", resolve));
}

function get(port, name, headers = {}) {
  return new Promise((resolve, reject) => {
    http
      .get({ host: "127.0.0.1", port, path: name, agent: false, headers }, (res) => {
        let body = "";
        res.setEncoding("utf8");
        res.on("data", (d) => (body += d));
        res.on("end", () => resolve({ status: res.statusCode, body, headers: res.headers }));
      })
      .on("error", reject);
  });
}

// The bound lies well above the server's limits (10 s) and well below what Node
// allows by itself (60 s and more).
test("silent and slow clients are dropped, requests still answered", { timeout: 45000 }, async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kestrel-localserver-test-"));
  fs.writeFileSync(path.join(folder, "index.html"), "<p>served</p>");
  const { child, port } = await startServer(folder);
  try {
    const silent = net.connect(port, "127.0.0.1");
    silent.on("error", () => {});
    // Headers a byte at a time, never finished: each byte is activity, so only the headers limit ends it.
    const slow = net.connect(port, "127.0.0.1");
    slow.on("error", () => {});
    slow.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    const drip = setInterval(() => slow.writable && slow.write("X"), 500);
    try {
      await Promise.all([closed(silent), closed(slow)]);
    } finally {
      clearInterval(drip);
    }
    const page = await get(port, "/index.html");
    assert.strictEqual(page.status, 200);
    assert.strictEqual(page.body, "<p>served</p>");
  } finally {
    child.kill("SIGTERM");
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

// A reload asks again for every file; one that is as it was answers 304, one
// written since (new bytes, or only a new time) answers whole.
test("unchanged files answer 304 to their tag, changed ones are sent", { timeout: 20000 }, async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kestrel-localserver-test-"));
  const file = path.join(folder, "app.js");
  fs.writeFileSync(file, "one");
  const { child, port } = await startServer(folder);
  try {
    const first = await get(port, "/app.js");
    assert.strictEqual(first.status, 200);
    assert.strictEqual(first.headers["cache-control"], "no-cache");
    const tag = first.headers.etag;
    assert.ok(tag);
    const again = await get(port, "/app.js", { "If-None-Match": `"other", ${tag}` });
    assert.strictEqual(again.status, 304);
    assert.strictEqual(again.body, "");
    fs.writeFileSync(file, "two");
    const changed = await get(port, "/app.js", { "If-None-Match": tag });
    assert.deepStrictEqual([changed.status, changed.body], [200, "two"]);
    const later = new Date(Date.now() + 5000);
    fs.utimesSync(file, later, later);
    const touched = await get(port, "/app.js", { "If-None-Match": changed.headers.etag });
    assert.deepStrictEqual([touched.status, touched.body], [200, "two"]);
  } finally {
    child.kill();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

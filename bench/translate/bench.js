// Translates a generated 10,000-line BASIC module and dialect.bas (one
// module using the whole dialect) through the tool service and reports lines
// per second for each, beside the time the formatter takes on the output.
// Each is translated and formatted four times untimed first: the first
// calls compile the service's code and overstate the steady state.
// Usage: node bench/translate/bench.js [lines]
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const { spawn } = require("child_process");
const { module_ } = require("./module.js");

const LINES = Number(process.argv[2]) || 10000;
const WARM_UP = 4;  // the service formats in up to four workers, taken in turn

function post(port, op, fields) {
  const body = new URLSearchParams(fields).toString();
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, path: "/" + op, method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded" } }, (res) => {
      let text = "";
      res.setEncoding("utf8");
      res.on("data", (c) => (text += c));
      res.on("end", () => resolve(JSON.parse(text)));
    });
    req.on("error", reject);
    req.end(body);
  });
}

async function main() {
  const child = spawn(process.execPath, [path.join(__dirname, "..", "..", "data", "node", "tarnserve.js")],
    { stdio: ["ignore", "pipe", "inherit"] });
  const port = await new Promise((resolve) => child.stdout.once("data", (d) => resolve(Number(String(d).trim()))));
  try {
    await post(port, "translate", { code: "x = 1", functions: "[]", arrays: "[]" });  // warm-up
    const dialect = fs.readFileSync(path.join(__dirname, "dialect.bas"), "utf8").replace(/\r/g, "");
    for (const [name, code, runs] of [["generated module", module_(LINES), 5], ["dialect.bas", dialect, 20]]) {
      const lines = code.split("\n").length;
      for (let i = 0; i < WARM_UP; i++) {
        const w = await post(port, "translate", { code, functions: "[]", arrays: "[]" });
        if (!w.error) await post(port, "prettier", { code: w.output, options: "null" });
      }
      // The best of the timed runs counts.
      let translateMs = Infinity, r;
      for (let i = 0; i < runs; i++) {
        const t0 = process.hrtime.bigint();
        r = await post(port, "translate", { code, functions: "[]", arrays: "[]" });
        translateMs = Math.min(translateMs, Number(process.hrtime.bigint() - t0) / 1e6);
        if (r.error) throw new Error(`${name}: ${r.error.slice(0, 3).join(" | ")}`);
      }
      const t0 = process.hrtime.bigint();
      const p = await post(port, "prettier", { code: r.output, options: "null" });
      const prettierMs = Number(process.hrtime.bigint() - t0) / 1e6;
      if (p.error) throw new Error(`${name}: ${p.error.message}`);
      console.log(`translate ${name}: ${lines} lines in ${translateMs.toFixed(1)} ms = ${(lines / translateMs * 1000).toFixed(0)} lines/s`);
      console.log(`  prettier on its output (${r.output.split("\n").length} lines): ${prettierMs.toFixed(0)} ms`);
      console.log("RESULT " + JSON.stringify({ bench: `translate ${name}`, reference: "the formatter on its output",
        figure: `${(lines / translateMs * 1000).toFixed(0)} lines/s (${translateMs.toFixed(0)} ms); the formatter ${prettierMs.toFixed(0)} ms`,
        ratio: +(translateMs / prettierMs).toFixed(3), goal: "none set", met: true }));
    }
  } finally {
    child.kill();
  }
}

main().catch((e) => { console.error(e); process.exitCode = 1; });

// The speed of translated BASIC against the same algorithm written by hand
// in JavaScript: nqueens.bas goes through the real tool service (translate,
// then the formatter, as the environment does), nqueens.js as it is; both run
// on the runtime in a fresh Node.js process each, taken in turn, and must
// print the same lines. Prints min/median/max of each and the ratio of the
// medians (goal: at most 3).
// Usage: node bench/basic/bench.js [LAST [RUNS]]   (n = 1..LAST, default 12, 5 runs)
"use strict";

const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { spawn, execFileSync } = require("child_process");

const ROOT = path.resolve(__dirname, "..", "..");
const LAST = Number(process.argv[2]) || 12;
const RUNS = Number(process.argv[3]) || 5;
const RUNTIME = path.join(ROOT, "data", "tarn", "tarn.js");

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

async function translated(code) {
  const child = spawn(process.execPath, [path.join(ROOT, "data", "node", "tarnserve.js")], { stdio: ["ignore", "pipe", "inherit"] });
  try {
    const port = await new Promise((resolve) => child.stdout.once("data", (d) => resolve(Number(String(d).trim()))));
    const t = await post(port, "translate", { code, functions: "[]", arrays: "[]" });
    if (t.error) throw new Error(`translation failed: ${t.error.join(" | ")}`);
    const p = await post(port, "prettier", { code: t.output, options: "null" });
    return p.error ? t.output : p.code;
  } finally {
    child.kill();
  }
}

function run(script) {
  return JSON.parse(execFileSync(process.execPath, [path.join(__dirname, "runner.js"), RUNTIME, script], { encoding: "utf8", maxBuffer: 1 << 24 }));
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
};
const show = (s) => `min ${s.min.toFixed(0)} ms, median ${s.median.toFixed(0)} ms, max ${s.max.toFixed(0)} ms`;

async function main() {
  const withLast = (file, pattern) => fs.readFileSync(path.join(__dirname, file), "utf8").replace(pattern, (m, head) => head + LAST);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "bench-basic-"));
  try {
    const js = path.join(dir, "nqueens.js"), basic = path.join(dir, "code.js");
    fs.writeFileSync(js, withLast("nqueens.js", /(const LAST = )\d+/));
    fs.writeFileSync(basic, await translated(withLast("nqueens.bas", /(Const LAST = )\d+/)));
    const times = { js: [], basic: [] };
    for (let i = 0; i < RUNS; i++) {
      const a = run(js), b = run(basic);
      if (JSON.stringify(a.lines) !== JSON.stringify(b.lines)) {
        throw new Error(`the translated program printed otherwise:\n${b.lines.join("\n")}\nexpected:\n${a.lines.join("\n")}`);
      }
      times.js.push(a.ms);
      times.basic.push(b.ms);
    }
    const j = stats(times.js), b = stats(times.basic);
    console.log(`n-queens for n = 1..${LAST}, ${RUNS} runs each, taken in turn`);
    console.log(`  hand-written JavaScript: ${show(j)}`);
    console.log(`  translated BASIC:        ${show(b)}`);
    console.log(`  ratio of the medians: ${(b.median / j.median).toFixed(2)} (goal: at most 3)`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(e.message || e); process.exitCode = 1; });

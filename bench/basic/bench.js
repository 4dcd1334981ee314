// The speed of translated BASIC against the same algorithm written by hand
// in JavaScript, case by case: NAME.bas goes through the real tool service
// (translate, then the formatter, as the environment does), NAME.js as it
// is; both run on the runtime in a fresh Node.js process each, taken in
// turn, and must print the same lines. Prints min/median/max of each, then
// one line per case with the ratio of the medians (goal: at most 3).
// Usage: node bench/basic/bench.js [RUNS [CASE...]]   (5 runs, every case)
"use strict";

const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { spawn, execFileSync } = require("child_process");

const ROOT = path.resolve(__dirname, "..", "..");
const RUNS = Number(process.argv[2]) || 5;
// Each case: its files' name and what it measures.
const CASES = [
  ["nqueens", "n-queens, n = 1..12, in procedures"],
  ["nqueens_module", "n-queens, n = 1..12, outside procedures"],
  ["module_loop", "Mod and \\ in a loop outside procedures"],
  ["string_build", "s = s & i in a loop outside procedures"],
];
const chosen = process.argv.slice(3);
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

async function service() {
  const child = spawn(process.execPath, [path.join(ROOT, "data", "node", "tarnserve.js")], { stdio: ["ignore", "pipe", "inherit"] });
  const port = await new Promise((resolve) => child.stdout.once("data", (d) => resolve(Number(String(d).trim()))));
  return {
    async translate(code) {
      const t = await post(port, "translate", { code, functions: "[]", arrays: "[]" });
      if (t.error) throw new Error(`translation failed: ${t.error.join(" | ")}`);
      const p = await post(port, "prettier", { code: t.output, options: "null" });
      return p.error ? t.output : p.code;
    },
    stop: () => child.kill(),
  };
}

function run(script) {
  return JSON.parse(execFileSync(process.execPath, [path.join(__dirname, "runner.js"), RUNTIME, script], { encoding: "utf8", maxBuffer: 1 << 24 }));
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
};
const show = (s) => `min ${s.min.toFixed(0)} ms, median ${s.median.toFixed(0)} ms, max ${s.max.toFixed(0)} ms`;

async function measure(tool, dir, [name, about]) {
  const js = path.join(dir, name + ".js"), basic = path.join(dir, name + ".code.js");
  fs.copyFileSync(path.join(__dirname, name + ".js"), js);
  fs.writeFileSync(basic, await tool.translate(fs.readFileSync(path.join(__dirname, name + ".bas"), "utf8")));
  const times = { js: [], basic: [] };
  for (let i = 0; i < RUNS; i++) {
    const a = run(js), b = run(basic);
    if (JSON.stringify(a.lines) !== JSON.stringify(b.lines)) {
      throw new Error(`${name}: the translated program printed otherwise:\n${b.lines.join("\n")}\nexpected:\n${a.lines.join("\n")}`);
    }
    times.js.push(a.ms);
    times.basic.push(b.ms);
  }
  const j = stats(times.js), b = stats(times.basic);
  console.log(`${name}: ${about}, ${RUNS} runs each, taken in turn`);
  console.log(`  hand-written JavaScript: ${show(j)}`);
  console.log(`  translated BASIC:        ${show(b)}`);
  return { name, about, ratio: b.median / j.median, j, b };
}

async function main() {
  const cases = chosen.length ? CASES.filter(([name]) => chosen.includes(name)) : CASES;
  if (!cases.length) throw new Error(`no such case; the cases: ${CASES.map(([name]) => name).join(", ")}`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "bench-basic-"));
  const tool = await service();
  try {
    const results = [];
    for (const c of cases) results.push(await measure(tool, dir, c));
    for (const r of results) {
      console.log(`basic ${r.name}: against hand-written JavaScript, ratio of the medians ${r.ratio.toFixed(2)} (goal: at most 3)`);
      // The line bench/run-all.sh gathers into the benchmarks' table.
      console.log("RESULT " + JSON.stringify({ bench: `basic ${r.name}`, reference: "the same algorithm written by hand in JavaScript",
        figure: `${r.about}: ${r.b.median.toFixed(0)} ms against ${r.j.median.toFixed(0)} ms (${r.ratio.toFixed(2)}×)`,
        ratio: r.ratio, goal: "≤ 3×", met: r.ratio <= 3 }));
    }
  } finally {
    tool.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(e.message || e); process.exitCode = 1; });

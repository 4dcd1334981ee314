// The tool service's memory after large jobs: its resident size idle, the
// peak of each round (a 100,000-line translation, then the formatter on its
// output) and what is still resident once the service has let go, waited
// for (polled until it settles, bounded), not timed.
// Goal: settled at most idle + 200 MiB after every round, and no later
// round's peak above 1.5 times the first's: the formatter's own peak on such
// a module varies by up to 40% with the collector's timing, while a service
// that keeps what a job took starts the next one from there (1.7 times).
// Usage: node bench/toolmem/bench.js [rounds [lines]]
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const { spawn } = require("child_process");
const { module_ } = require("../translate/module.js");

const ROUNDS = Number(process.argv[2]) || 7;
const LINES = Number(process.argv[3]) || 100000;
const MIB = 1024 * 1024;

function post(port, op, fields) {
  const body = new URLSearchParams(fields).toString();
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, path: "/" + op, method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded" } }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve(JSON.parse(Buffer.concat(chunks).toString("utf8"))));
    });
    req.on("error", reject);
    req.end(body);
  });
}

// VmRSS and VmHWM of the process, in MiB.
function status(pid) {
  const text = fs.readFileSync(`/proc/${pid}/status`, "utf8");
  const kb = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, "m").exec(text)[1]) / 1024;
  return { rss: kb("VmRSS"), hwm: kb("VmHWM") };
}
// Starts a new peak: the kernel resets VmHWM to the present size.
function resetPeak(pid) {
  fs.writeFileSync(`/proc/${pid}/clear_refs`, "5");
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Resident size once it stops falling: two readings a second apart that
// differ by less than 2 MiB, or the bound.
async function settled(pid, boundMs) {
  let last = status(pid).rss;
  for (let waited = 0; waited < boundMs; waited += 1000) {
    await sleep(1000);
    const now = status(pid).rss;
    if (Math.abs(now - last) < 2) return now;
    last = now;
  }
  return last;
}

async function main() {
  const child = spawn(process.execPath, [path.join(__dirname, "..", "..", "data", "node", "tarnserve.js")],
    { stdio: ["ignore", "pipe", "inherit"] });
  const port = await new Promise((resolve) => child.stdout.once("data", (d) => resolve(Number(String(d).trim()))));
  try {
    const idle = await settled(child.pid, 10000);
    const code = module_(LINES);
    const rounds = [];
    for (let i = 0; i < ROUNDS; i++) {
      resetPeak(child.pid);
      const t = await post(port, "translate", { code, functions: "[]", arrays: "[]" });
      if (t.error && t.error.length) throw new Error(`translate: ${t.error.slice(0, 3).join(" | ")}`);
      const afterTranslate = status(child.pid).rss;
      const p = await post(port, "prettier", { code: t.output, options: "null" });
      if (p.error) throw new Error(`prettier: ${p.error.message || p.error}`);
      const peak = status(child.pid).hwm;
      const rest = await settled(child.pid, 30000);
      rounds.push({ afterTranslate, peak, rest });
      console.log(`round ${i + 1}: after the translation ${afterTranslate.toFixed(0)} MiB, peak ${peak.toFixed(0)} MiB, ` +
                  `settled ${rest.toFixed(0)} MiB`);
    }
    const worstRest = Math.max(...rounds.map((r) => r.rest));
    const firstPeak = rounds[0].peak, worstPeak = Math.max(...rounds.map((r) => r.peak));
    const laterPeak = Math.max(...rounds.slice(1).map((r) => r.peak), 0);
    const met = worstRest <= idle + 200 && laterPeak <= firstPeak * 1.5;
    console.log(`idle ${idle.toFixed(0)} MiB; settled at most ${worstRest.toFixed(0)} MiB (goal ${(idle + 200).toFixed(0)}); ` +
                `peaks ${firstPeak.toFixed(0)}..${worstPeak.toFixed(0)} MiB`);
    console.log("RESULT " + JSON.stringify({
      bench: "toolmem", reference: "the service idle, before the first round", figure: `idle ${idle.toFixed(0)} MiB, settled ≤ ${worstRest.toFixed(0)} MiB, peak ${firstPeak.toFixed(0)}→${worstPeak.toFixed(0)} MiB over ${ROUNDS} rounds`,
      ratio: +(worstRest - idle).toFixed(0), goal: "settled ≤ idle + 200 MiB; later peaks ≤ 1.5× the first", met }));
  } finally {
    child.kill();
  }
}

main().catch((e) => { console.error(e); process.exitCode = 1; });

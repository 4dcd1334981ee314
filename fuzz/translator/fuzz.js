// Fuzzes the BASIC translator (data/node/basic), whose input is outside
// text: mutated programs from the seeds (fuzz/corpus/translator and the
// BASIC corpus, tests/basic/corpus) go through translate() as a module and
// line by line as the editor's check does. A finding is
//   - an exception out of the translator (it must answer errors as texts),
//   - output that is no JavaScript (a program without JavaScript blocks),
//   - an input that takes longer than --slow-ms, or one that never ends.
// The translator runs in a worker thread, so a hang is seen and reported.
// Usage: node fuzz/translator/fuzz.js [--seconds N] [--inputs N] [--seed N] [--slow-ms N] [--out DIR]
// With --inputs the run ends after that many inputs (or the seconds, if
// sooner): with --seed too, every run tries the same inputs.
// Exits 1 with the input written to DIR (default: the current folder) on a finding.
"use strict";

const fs = require("fs");
const path = require("path");
const { Worker, isMainThread, parentPort, workerData } = require("worker_threads");

const ROOT = path.resolve(__dirname, "..", "..");

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 && process.argv[i + 1] !== undefined ? process.argv[i + 1] : fallback;
}

// ---- the checks, in the worker ----

function checkOne(translate, vm, code) {
  const r = translate(code);
  if (r.error === false && !/^\s*javascript\s*$/im.test(code)) {
    try {
      new vm.Script(r.output, { filename: "code.js" });
    } catch (e) {
      return `output is no JavaScript (${e.message}):\n${r.output.slice(0, 2000)}`;
    }
  }
  for (const line of code.split("\n").slice(0, 200)) translate(line, { fragment: true });
  return null;
}

if (!isMainThread) {
  const vm = require("vm");
  const { translate } = require(path.join(ROOT, "data", "node", "basic", "translator.js"));
  parentPort.on("message", ({ id, code }) => {
    const t0 = process.hrtime.bigint();
    let problem = null;
    try {
      problem = checkOne(translate, vm, code);
    } catch (e) {
      problem = `the translator threw: ${e && e.stack ? e.stack : e}`;
    }
    parentPort.postMessage({ id, problem, ms: Number(process.hrtime.bigint() - t0) / 1e6 });
  });
  return;
}

// ---- inputs ----

let state = Number(option("seed", Date.now() % 2147483647)) || 1;
function random(n) {
  // xorshift: the same seed gives the same run.
  state ^= state << 13; state >>>= 0;
  state ^= state >>> 17;
  state ^= state << 5; state >>>= 0;
  return state % n;
}
const pick = (list) => list[random(list.length)];

function seeds() {
  const out = [];
  const read = (dir) => {
    if (!fs.existsSync(dir)) return;
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) read(p);
      else if (/\.bas$/.test(e.name)) out.push(fs.readFileSync(p, "utf8").replace(/\r/g, ""));
    }
  };
  read(path.join(ROOT, "fuzz", "corpus", "translator"));
  read(path.join(ROOT, "tests", "basic", "corpus"));
  return out;
}

// Words and pieces that make the parser take its less travelled ways.
const PIECES = ["If", "Then", "Else", "ElseIf", "End If", "End", "For", "To", "Step", "Next", "Each", "In",
  "Do", "Loop", "While", "Until", "Wend", "Select Case", "Case", "Case Else", "Is", "End Select", "Sub", "End Sub",
  "Function", "End Function", "Class", "End Class", "Property Get", "Property Let", "End Property", "With", "End With",
  "Try", "Catch", "Finally", "End Try", "Dim", "ReDim", "Preserve", "Const", "Call", "Set", "Exit", "On Error Resume Next",
  "On Error GoTo 0", "Option Explicit", "Async", "Await", "Sleep", "Print", "Throw", "Erase", "JavaScript", "End JavaScript",
  "ByRef", "ByVal", "Optional", "ParamArray", "New", "Me", "Nothing", "Empty", "Null", "True", "False", "Not", "And", "Or",
  "Xor", "Mod", "Err", "Err.Raise 5", "constructor", "__proto__", "toString", "hasOwnProperty", "prototype", "Year",
  "Len", "Split", "Array", "Tarn", "window", "x", "a(1)", "a(i, j)", "f(,)", "(", ")", ",", ":", "_", " _", "&", "+", "-",
  "*", "/", "\\", "^", "=", "<>", "<", ">", "<=", ">=", ".", "#1/2/2003#", "&HFFFF", "1e308", "0.5", "\"", "\"\"", "'",
  "Rem", "\n", "\n\n", "  "];

function mutate(text) {
  const lines = text.split("\n");
  switch (random(9)) {
    case 0: {  // a piece put in somewhere
      const at = random(text.length + 1);
      return text.slice(0, at) + " " + pick(PIECES) + " " + text.slice(at);
    }
    case 1: {  // characters dropped
      const at = random(text.length + 1);
      return text.slice(0, at) + text.slice(at + 1 + random(8));
    }
    case 2: {  // a character changed
      const at = random(text.length + 1);
      return text.slice(0, at) + String.fromCharCode(random(128)) + text.slice(at + 1);
    }
    case 3: {  // a line repeated
      const i = random(lines.length);
      lines.splice(i, 0, ...Array(1 + random(4)).fill(lines[i]));
      return lines.join("\n");
    }
    case 4: {  // a line dropped
      lines.splice(random(lines.length), 1);
      return lines.join("\n");
    }
    case 5: {  // lines of two programs joined
      const other = pick(SEEDS).split("\n");
      const a = random(lines.length + 1), b = random(other.length + 1);
      return [...lines.slice(0, a), ...other.slice(b, b + 1 + random(10)), ...lines.slice(a)].join("\n");
    }
    case 6: {  // deep nesting
      const open = pick(["If x Then", "For i = 1 To 2", "Do", "While x", "Select Case x\nCase 1", "With o", "Try", "("]);
      const close = { "If x Then": "End If", "For i = 1 To 2": "Next", Do: "Loop", "While x": "Wend", "Select Case x\nCase 1": "End Select", "With o": "End With", Try: "End Try", "(": ")" }[open];
      const n = 1 + random(300);
      if (open === "(") return `x = ${"(".repeat(n)}1${")".repeat(random(2) ? n : random(n + 1))}\n${text}`;
      return `${`${open}\n`.repeat(n)}y = 1\n${random(2) ? `${close}\n`.repeat(n) : ""}${text}`;
    }
    case 7: {  // a long expression or statement
      const op = pick([" & ", " + ", " - ", " * ", " And ", " = ", ", "]);
      const n = 1 + random(3000);
      return `x = f(${Array.from({ length: n }, (_, i) => "a" + (i % 7)).join(op)})\n${text}`;
    }
    default:  // two mutations
      return mutate(mutate(text));
  }
}

// ---- the run ----

const SEEDS = seeds();
const SECONDS = Number(option("seconds", 60));
const INPUTS = Number(option("inputs", Infinity));
const SLOW_MS = Number(option("slow-ms", 5000));
const HANG_MS = Math.max(SLOW_MS * 4, 20000);
const OUT = path.resolve(option("out", "."));

function report(kind, code, detail) {
  const file = path.join(OUT, `translator-${kind}-${Date.now()}.bas`);
  fs.writeFileSync(file, code);
  console.log(`fuzzing found ${kind === "slow" ? "a slow input" : kind === "hang" ? "an input that never ends" : "a fault"}: ${detail}`);
  console.log(`input (${code.length} characters) written to ${file}:\n${code.slice(0, 1500)}`);
  process.exit(1);
}

if (!SEEDS.length) {
  console.error("no seeds found");
  process.exit(2);
}

const worker = new Worker(__filename);
const end = Date.now() + SECONDS * 1000;
let runs = 0, slowest = 0, current = null, started = 0;
const seedState = state;
const pool = [...SEEDS];

function next() {
  if (Date.now() >= end || runs >= INPUTS) {
    console.log(`${runs} inputs, the slowest ${slowest.toFixed(0)} ms (seed ${seedState}): no fault found`);
    process.exit(0);
  }
  // The seeds as they are first, then mutants of seeds and of earlier mutants.
  current = runs < SEEDS.length ? SEEDS[runs] : mutate(pick(pool));
  started = Date.now();
  worker.postMessage({ id: runs, code: current });
}

worker.on("message", ({ problem, ms }) => {
  runs++;
  slowest = Math.max(slowest, ms);
  if (problem) report("crash", current, problem);
  if (ms > SLOW_MS) report("slow", current, `${ms.toFixed(0)} ms`);
  if (pool.length < 2000 && random(4) === 0) pool.push(current);
  next();
});
worker.on("error", (e) => report("crash", current || "", `the worker died: ${e && e.stack ? e.stack : e}`));
setInterval(() => {
  if (current !== null && Date.now() - started > HANG_MS) report("hang", current, `no answer after ${HANG_MS} ms`);
}, 1000).unref();
next();

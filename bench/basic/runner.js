// Runs one script the way a page does (the runtime first, then the script as
// a classic script) and reports what it printed and how long it ran.
// Usage: node runner.js RUNTIME SCRIPT; answers one JSON line.
"use strict";

const fs = require("fs");
const vm = require("vm");

const [runtime, script] = process.argv.slice(2);
const lines = [];
const print = console.log;
console.log = (...a) => lines.push(a.join(" "));
vm.runInThisContext(fs.readFileSync(runtime, "utf8"), { filename: "tarn.js" });
const code = fs.readFileSync(script, "utf8");
const t0 = process.hrtime.bigint();
vm.runInThisContext(code, { filename: "code.js" });
const ms = Number(process.hrtime.bigint() - t0) / 1e6;
print(JSON.stringify({ ms, lines }));

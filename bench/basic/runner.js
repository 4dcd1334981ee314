// Runs one script the way a page does (the runtime first, then the script as
// a classic script) and reports what it printed and the CPU time it took.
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
// CPU time: on a machine shared with other work it varies less than the clock.
const c0 = process.cpuUsage();
vm.runInThisContext(code, { filename: "code.js" });
const c = process.cpuUsage(c0);
print(JSON.stringify({ ms: (c.user + c.system) / 1000, lines }));

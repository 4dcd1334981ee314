// Shared by the tool service tests: the repository's paths, the translator,
// and a sandbox that runs translated code over the application runtime.
"use strict";

const fs = require("fs");
const path = require("path");
const vm = require("vm");

const ROOT = process.env.KESTREL_SOURCE_DIR || path.resolve(__dirname, "..", "..");
const NODE_DIR = path.join(ROOT, "data", "node");
const { translate, LANGUAGE_VERSION } = require(path.join(NODE_DIR, "basic", "translator.js"));
const RUNTIME = fs.readFileSync(path.join(ROOT, "data", "tarn", "tarn.js"), "utf8");

// The real runtime, with what a test must see or pin down replaced:
// MsgBox and Print report to `out`, Now and Date give fixed words.
function runtime(ctx, out) {
  vm.runInContext(RUNTIME, ctx, { filename: "tarn.js" });
  Object.assign(ctx, {
    MsgBox: (...a) => { out.push(a.join(" ")); },
    Print: (...a) => { out.push(a.join(" ")); },
    Now: () => "now",
  });
  ctx.Tarn.Date = () => "today";
}

// Translates (which must succeed) and runs the output; answers the sandbox
// with its globals, the messages in `out` and the JavaScript in `js`.
function run(basic, options = {}, globals = {}) {
  const r = translate(basic, options);
  if (r.error) throw new Error(`translation failed: ${r.error.join(" | ")}`);
  const out = [];
  const ctx = vm.createContext({});
  runtime(ctx, out);
  Object.assign(ctx, globals, { out });
  vm.runInContext(r.output, ctx, { timeout: 60000 });  // only ends a hung run
  ctx.js = r.output;
  return ctx;
}

module.exports = { ROOT, NODE_DIR, translate, run, LANGUAGE_VERSION };

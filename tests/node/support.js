// Shared by the tool service tests: the repository's paths, the translator,
// and a sandbox that runs translated code over a tiny stub of the runtime.
"use strict";

const path = require("path");
const vm = require("vm");

const ROOT = process.env.KESTREL_SOURCE_DIR || path.resolve(__dirname, "..", "..");
const NODE_DIR = path.join(ROOT, "data", "node");
const { translate } = require(path.join(NODE_DIR, "basic", "translator.js"));

// The few runtime functions the programs below call, in their table spelling.
function runtime(out) {
  return {
    MsgBox: (...a) => { out.push(a.join(" ")); },
    Print: (...a) => { out.push(a.join(" ")); },
    Mid: (s, start, len) => String(s).substr(start - 1, len),
    Len: (s) => String(s).length,
    UCase: (s) => String(s).toUpperCase(),
    UBound: (a) => a.length - 1,
    Now: () => "now",
    ANDb: (a, b) => a & b, ORb: (a, b) => a | b, XORb: (a, b) => a ^ b, NOTb: (a) => ~a,
    Imp: (a, b) => !a || b,
    Tarn: {
      Array: (...a) => a,
      Date: () => "today",
      String: (n, ch) => ch.repeat(n),
      // Bounds lists as the runtime takes them: an upper bound or [lower, upper].
      makeArray(dims, fill) {
        const [d, ...rest] = dims;
        const hi = Array.isArray(d) ? d[1] : d;
        return Array.from({ length: hi + 1 }, () => (rest.length ? this.makeArray(rest, fill) : fill));
      },
      redim(arr, dims, preserve) {
        const fresh = this.makeArray(dims);
        if (preserve && arr) arr.forEach((v, i) => { if (i < fresh.length) fresh[i] = v; });
        return fresh;
      },
      items: (arr) => arr.flat(Infinity),
    },
  };
}

// Translates (which must succeed) and runs the output; answers the sandbox
// with its globals, the messages in `out` and the JavaScript in `js`.
function run(basic, options = {}, globals = {}) {
  const r = translate(basic, options);
  if (r.error) throw new Error(`translation failed: ${r.error.join(" | ")}`);
  const out = [];
  const ctx = vm.createContext({ ...runtime(out), ...globals, out });
  vm.runInContext(r.output, ctx, { timeout: 2000 });
  ctx.js = r.output;
  return ctx;
}

module.exports = { ROOT, NODE_DIR, translate, run };

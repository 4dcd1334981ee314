// By hand: node tests/basic/run.js FILE.bas... translates and runs each
// program as the corpus does and prints its JavaScript and the verdict.
"use strict";

const path = require("path");
const { Service, readProgram, check, runJs, closeServer } = require("./harness");

(async () => {
  const service = await new Service().start();
  try {
    for (const file of process.argv.slice(2)) {
      const spec = readProgram(path.resolve(file));
      const t = await service.translate(spec.source, spec.functions, spec.arrays, spec.variables);
      console.log(`=== ${spec.name}`);
      if (t.errors) console.log(t.errors.join("\n"));
      else {
        console.log(t.js);
        const r = await runJs(t.js, spec);
        console.log("--- printed:\n" + r.lines.join("\n") + (r.uncaught ? `\n--- uncaught: ${r.uncaught}` : ""));
      }
      const v = await check(service, spec);
      console.log(v.ok ? "--- OK" : `--- FAIL ${v.problem}`);
    }
  } finally {
    service.stop();
    closeServer();
  }
})();

// Runs the heavy tools of the tool service off its main thread: one
// operation at a time, asked and answered by message.
"use strict";

const { parentPort } = require("worker_threads");
const path = require("path");
const v8 = require("v8");
const ops = require(path.join(__dirname, "toolops.js"));

// What this worker's heap holds now, so that the pool can replace a worker a
// large job left large.
const heapSize = () => v8.getHeapStatistics().total_heap_size;

parentPort.on("message", async ({ id, name, input }) => {
  try {
    // A translation comes as the request's body; its answer goes back as JSON text.
    const value = name === "translate"
      ? JSON.stringify(await ops.runTranslateFormatted(Object.fromEntries(new URLSearchParams(input))))
      : await ops.OPERATIONS[name].run(input);
    parentPort.postMessage({ id, value, heap: heapSize() });
  } catch (e) {
    parentPort.postMessage({ id, error: String(e && e.message ? e.message : e), status: e && e.status, heap: heapSize() });
  }
});

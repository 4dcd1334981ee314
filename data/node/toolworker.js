// Runs the heavy tools of the tool service off its main thread: one
// operation at a time, asked and answered by message.
"use strict";

const { parentPort } = require("worker_threads");
const path = require("path");
const ops = require(path.join(__dirname, "toolops.js"));

parentPort.on("message", async ({ id, name, input }) => {
  try {
    // A translation comes as the request's body; its answer goes back as JSON text.
    const value = name === "translate"
      ? JSON.stringify(await ops.runTranslateFormatted(Object.fromEntries(new URLSearchParams(input))))
      : await ops.OPERATIONS[name].run(input);
    parentPort.postMessage({ id, value });
  } catch (e) {
    parentPort.postMessage({ id, error: String(e && e.message ? e.message : e), status: e && e.status });
  }
});

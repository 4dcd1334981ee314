// The tool service's worker pool: a worker a job left with a large heap is
// retired, and the pool still answers every job with no more workers than
// its size.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const path = require("path");
const { NODE_DIR } = require("./support");
const { Pool } = require(path.join(NODE_DIR, "tarnserve.js"));

// Every worker's heap is above one byte: each job retires its worker.
const RETIRE_ALWAYS = 1;

// Ends the workers left, as retired ones (a worker that merely ends is replaced).
function close(pool) {
  return Promise.all(pool.idle.map((w) => { w.retired = true; return w.terminate(); }));
}

test("a pool that retires its workers after each job answers every job", async () => {
  const pool = new Pool(2, undefined, RETIRE_ALWAYS);
  const spawned = [];
  const spawn = pool.spawn.bind(pool);
  pool.spawn = () => { const w = spawn(); spawned.push(w); return w; };
  const format = (i) => pool.run("prettier", { code: `var  x${i}=1`, options: "null" });
  // One after another, then more at once than the pool has workers.
  for (let i = 0; i < 3; i++) assert.strictEqual((await format(i)).code, `var x${i} = 1;\n`);
  const together = await Promise.all([3, 4, 5, 6, 7].map(format));
  together.forEach((r, k) => assert.strictEqual(r.code, `var x${k + 3} = 1;\n`));
  assert.ok(pool.count <= 2, `at most two workers alive, ${pool.count} counted`);
  // The pool started with two; each of the other six jobs had a fresh one.
  assert.ok(spawned.length >= 6, `${spawned.length} workers spawned`);
  await close(pool);
});

test("a pool whose workers stay small keeps them", async () => {
  const pool = new Pool(2);
  const first = pool.idle.slice();
  for (let i = 0; i < 3; i++) await pool.run("prettier", { code: "a", options: "null" });
  assert.deepStrictEqual(new Set(pool.idle), new Set(first));
  await close(pool);
});

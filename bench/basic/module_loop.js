// The same loop as module_loop.bas, written by hand in JavaScript.
"use strict";
const LAST = 20000000;
let total = 0;
for (let i = 1; i <= LAST; i++) {
  total = total + (i % 7) + (Math.trunc(i / 3) % 5);
}
console.log("total " + total);

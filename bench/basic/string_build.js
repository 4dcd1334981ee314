// The same loop as string_build.bas, written by hand in JavaScript.
"use strict";
const LAST = 2000000;
let s = "";
for (let i = 1; i <= LAST; i++) {
  s = s + i;
}
console.log("length " + s.length);

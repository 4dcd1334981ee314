// The same algorithm as nqueens_module.bas, written by hand in JavaScript.
"use strict";
const LAST = 12;
const queens = new Array(16).fill(0);
for (let n = 1; n <= LAST; n++) {
  let solutions = 0;
  let row = 0;
  queens[0] = -1;
  while (row >= 0) {
    let col = queens[row] + 1;
    let ok = false;
    while (col < n && !ok) {
      ok = true;
      for (let r = 0; r <= row - 1; r++) {
        if (queens[r] === col || Math.abs(queens[r] - col) === row - r) {
          ok = false;
          break;
        }
      }
      if (!ok) col = col + 1;
    }
    if (ok) {
      queens[row] = col;
      if (row === n - 1) {
        solutions = solutions + 1;
      } else {
        row = row + 1;
        queens[row] = -1;
      }
    } else {
      row = row - 1;
    }
  }
  console.log(n + " queens: " + solutions + " solutions");
}

// The same algorithm as nqueens.bas, written by hand in JavaScript.
"use strict";
const LAST = 12;
const queens = new Array(16).fill(0);
let solutions = 0;

function isSafe(row, col) {
  for (let r = 0; r <= row - 1; r++) {
    if (queens[r] === col || Math.abs(queens[r] - col) === row - r) return false;
  }
  return true;
}

function placeQueen(row, size) {
  if (row === size) {
    solutions++;
    return;
  }
  for (let col = 0; col <= size - 1; col++) {
    if (isSafe(row, col)) {
      queens[row] = col;
      placeQueen(row + 1, size);
    }
  }
}

for (let n = 1; n <= LAST; n++) {
  solutions = 0;
  placeQueen(0, n);
  console.log(n + " queens: " + solutions + " solutions");
}

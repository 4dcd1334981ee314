// A BASIC error tied to a line; the translator gathers them and goes on with
// the next statement.
"use strict";

class SyntaxErr extends Error {
  constructor(line, message) {
    super(message);
    this.line = line;
  }
  get text() {
    return `Line ${this.line}: ${this.message}`;
  }
}

module.exports = { SyntaxErr };

'use strict';
// The CSS view's formatter. node css-format.js INDENT: reads a style sheet on
// standard input and writes it formatted, indented by INDENT spaces (1-16,
// else 2), on standard output. Runs outside the tool service.
const { css } = require('js-beautify');

const size = /^\d{1,2}$/.test(process.argv[2] || '') ? Number(process.argv[2]) : 2;
const chunks = [];
process.stdin.on('data', (c) => chunks.push(c));
process.stdin.on('end', () => {
  const text = Buffer.concat(chunks).toString('utf8');
  process.stdout.write(css(text, { indent_size: size >= 1 && size <= 16 ? size : 2 }));
});

'use strict';
// Stands in for npm's entry script. Each call appends one JSON line
// {argv, cwd, path} to $FAKE_NPM_LOG; what it does comes from the JSON file
// $FAKE_NPM_SCRIPT: the entry whose key is the longest prefix of the words
// given, {out, err, exit, flood (bytes on both pipes), flooded (a file made
// once the flood is written), stay (seconds)}.
const fs = require('node:fs');

const words = process.argv.slice(2);
fs.appendFileSync(process.env.FAKE_NPM_LOG,
  JSON.stringify({ argv: words, cwd: process.cwd(), path: process.env.PATH }) + '\n');
const script = JSON.parse(fs.readFileSync(process.env.FAKE_NPM_SCRIPT, 'utf8'));
const joined = words.join(' ');
let act = {};
let best = -1;
for (const [key, value] of Object.entries(script)) {
  if (joined.startsWith(key) && key.length > best) {
    act = value;
    best = key.length;
  }
}
if (act.out) process.stdout.write(act.out);
if (act.err) process.stderr.write(act.err);
if (act.flood) {
  const chunk = 'x'.repeat(65536) + '\n';
  for (let n = 0; n < act.flood; n += chunk.length) {
    fs.writeSync(1, chunk);
    fs.writeSync(2, chunk);
  }
  if (act.flooded) fs.writeFileSync(act.flooded, '');
}
if (act.stay) {
  setTimeout(() => process.exit(act.exit || 0), act.stay * 1000);
} else {
  process.exitCode = act.exit || 0;
}

// Writes the licence notices of every npm package the installation ships or
// copies into generated applications: node WriteNotices.js OUT DIR...
// Each DIR holds a package-lock.json and its installed node_modules; the
// packages are read from the installed tree's lock, so what is listed is what
// was installed. The file is rewritten only when its text changes.
'use strict';
const fs = require('fs');
const path = require('path');

const [out, ...dirs] = process.argv.slice(2);
// LICENSE, LICENCE.md, COPYING, MIT-LICENSE.txt, LICENSE-INFO.txt ...
const LICENCE_FILE = /^([a-z]+-)?(licen[cs]e|copying|notice)(-[a-z]+)?(\.(md|txt|markdown|mit|bsd))?$/i;

function licenceTexts(folder) {
  let names;
  try {
    names = fs.readdirSync(folder);
  } catch {
    return [];
  }
  return names
    .filter((n) => LICENCE_FILE.test(n))
    .sort()
    .map((n) => fs.readFileSync(path.join(folder, n), 'utf8').trim());
}

const seen = new Map();
for (const dir of dirs) {
  const lockFile = path.join(dir, 'node_modules', '.package-lock.json');
  if (!fs.existsSync(lockFile)) continue;
  const lock = JSON.parse(fs.readFileSync(lockFile, 'utf8'));
  for (const [where, info] of Object.entries(lock.packages || {})) {
    if (!where || info.dev || info.link) continue;
    const folder = path.join(dir, where);
    let meta = {};
    try {
      meta = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
    } catch {
      continue;
    }
    const name = meta.name || where.replace(/^.*node_modules\//, '');
    const key = `${name}@${meta.version || info.version || ''}`;
    if (seen.has(key)) continue;
    const declared = meta.license || (Array.isArray(meta.licenses) && meta.licenses.map((l) => l.type || l).join(' OR '));
    const licence = typeof declared === 'string' && declared ? declared : (declared && declared.type) || 'see text';
    seen.set(key, { name, version: meta.version || info.version || '', licence, texts: licenceTexts(folder) });
  }
}

const entries = [...seen.values()].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
let text =
  'Third-party notices\n\n' +
  'Kestrel ships, and copies into the applications it generates, the open-source packages below.\n' +
  'Each is used under its own licence, whose text follows its name.\n';
for (const e of entries) {
  text += `\n${'='.repeat(78)}\n${e.name} ${e.version} (${e.licence})\n${'='.repeat(78)}\n\n`;
  text += e.texts.length ? e.texts.join('\n\n') + '\n' : `Licence: ${e.licence}; the package carries no licence file.\n`;
}

let old = null;
try {
  old = fs.readFileSync(out, 'utf8');
} catch {}
if (old !== text) fs.writeFileSync(out, text);

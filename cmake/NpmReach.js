// Which npm packages a folder's own scripts reach: every require() or import
// of a literal name, followed from the folder's .js files through the files
// they load. A package that requires by computed name brings every package it
// depends on, so nothing it may load at run time is left behind.
//   node NpmReach.js DIR        prints "package-folder<TAB>required by" lines
'use strict';
const fs = require('fs');
const path = require('path');
const { builtinModules } = require('module');

const LOADS =
  /\b(?:require|import)\s*\(\s*(['"`])([^'"`$]+)\1\s*\)|\b(?:import|export)\s[^'";]*?\bfrom\s*(['"])([^'"]+)\3|\bimport\s*(['"])([^'"]+)\5/g;
const COMPUTED = /\brequire\s*\(\s*[^'"`\s)]/;

function packageOf(file) {
  const i = file.lastIndexOf(`${path.sep}node_modules${path.sep}`);
  if (i < 0) return null;
  const base = i + '/node_modules/'.length;
  const rest = file.slice(base).split(path.sep);
  const name = rest[0].startsWith('@') ? `${rest[0]}/${rest[1]}` : rest[0];
  return { name, dir: file.slice(0, base) + name };
}

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    return null;
  }
}

function asFile(p) {
  for (const c of ['', '.js', '.cjs', '.mjs', '.json', `${path.sep}index.js`])
    if (fs.existsSync(p + c) && fs.statSync(p + c).isFile()) return p + c;
  return null;
}

function exportTarget(value) {
  if (typeof value === 'string') return value;
  if (!value || typeof value !== 'object') return null;
  for (const k of ['require', 'node', 'import', 'default']) if (k in value) return exportTarget(value[k]);
  return exportTarget(Object.values(value)[0]);
}

function packageFolder(name, from) {
  for (let d = from; ; d = path.dirname(d)) {
    const p = path.join(d, 'node_modules', name);
    if (fs.existsSync(path.join(p, 'package.json'))) return p;
    if (d === path.dirname(d)) return null;
  }
}

// The file a name loads from `dir`, or null (a missing optional package).
function resolve(spec, dir) {
  if (spec.startsWith('.') || path.isAbsolute(spec)) return asFile(path.resolve(dir, spec));
  const parts = spec.split('/');
  const n = spec.startsWith('@') ? 2 : 1;
  const folder = packageFolder(parts.slice(0, n).join('/'), dir);
  if (!folder) return null;
  const sub = parts.slice(n).join('/');
  const meta = readJson(path.join(folder, 'package.json')) || {};
  let target = null;
  const ex = meta.exports;
  if (ex) {
    const keyed = typeof ex === 'object' && Object.keys(ex).some((k) => k.startsWith('.'));
    target = exportTarget(keyed ? ex[sub ? `./${sub}` : '.'] : sub ? null : ex);
  }
  target = target || sub || meta.main || 'index.js';
  return asFile(path.resolve(folder, target)) || path.join(folder, 'package.json');
}

function dependencies(folder) {
  const meta = readJson(path.join(folder, 'package.json')) || {};
  return Object.keys({ ...(meta.dependencies || {}), ...(meta.optionalDependencies || {}) });
}

// Map of package folder -> { name, version, by: Set of what requires it }.
function reach(root) {
  const reached = new Map();
  const files = new Set();
  const add = (folder, name, by) => {
    const fresh = !reached.has(folder);
    if (fresh) reached.set(folder, { name, version: (readJson(path.join(folder, 'package.json')) || {}).version || '', by: new Set() });
    reached.get(folder).by.add(by);
    return fresh;
  };
  const whole = (folder, name) => {
    for (const dep of dependencies(folder)) {
      const f = packageFolder(dep, folder);
      if (f && add(f, dep, name)) whole(f, dep);
    }
  };
  const visit = (file) => {
    if (files.has(file) || !/\.[cm]?js$/.test(file)) return;
    files.add(file);
    let text;
    try {
      text = fs.readFileSync(file, 'utf8');
    } catch {
      return;
    }
    const me = packageOf(file);
    if (me && COMPUTED.test(text)) whole(me.dir, me.name);
    for (const m of text.matchAll(LOADS)) {
      const spec = m[2] || m[4] || m[6];
      if (!spec || spec.startsWith('node:') || builtinModules.includes(spec.split('/')[0])) continue;
      const target = resolve(spec, path.dirname(file));
      if (!target) continue;
      const p = packageOf(target);
      if (p && (!me || p.dir !== me.dir)) add(p.dir, p.name, me ? me.name : path.relative(root, file));
      visit(target);
    }
  };
  const own = (dir) =>
    fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
      e.name === 'node_modules' ? [] : e.isDirectory() ? own(path.join(dir, e.name)) : /\.[cm]?js$/.test(e.name) ? [path.join(dir, e.name)] : []);
  for (const f of own(path.resolve(root))) visit(f);
  return reached;
}

module.exports = { reach };

if (require.main === module) {
  const root = path.resolve(process.argv[2]);
  const lines = [...reach(root)].map(([dir, p]) => `${path.relative(root, dir)}\t${[...p.by].sort().join(', ')}`);
  process.stdout.write(lines.sort().join('\n') + '\n');
}

// Launches Debian's Chromium headless through playwright-core for tests of
// generated applications. Never downloads a browser; never leaves loopback.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const EXECUTABLE = process.env.KESTREL_CHROMIUM || '/usr/bin/chromium';

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrel-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: EXECUTABLE,
    headless: true,
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--allow-file-access-from-files',
    ],
  });
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// Opens a page and records console errors and uncaught page errors.
async function openPage(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('console', (msg) => { if (msg.type() === 'error') errors.push(msg.text()); });
  page.on('pageerror', (err) => errors.push(String(err)));
  await page.goto(url, { waitUntil: 'load' });
  return { page, errors };
}

const BUILD = process.env.KESTREL_BUILD_DIR || path.resolve(__dirname, '..', '..', 'build');
const DRIVER = path.join(BUILD, 'tests', 'browser', 'kestrel_generate_app');
const INSTALL = process.env.KESTREL_INSTALL_TREE || path.join(BUILD, 'kestrel');

// Puts the installation's application icon into DIR as the icon.png the
// fixture projects name.
function copyIcon(dir) {
  fs.copyFileSync(path.join(INSTALL, 'tarn', 'images', '192.png'), path.join(dir, 'icon.png'));
}

// A copy of the fixture project fixtures/<name>/<file> with its icon, in a
// temporary folder removed when the run ends; answers the copy's project file.
const copies = [];
function fixtureProject(name, file) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `kestrel-${name}-`));
  if (!copies.length) process.on('exit', () => copies.forEach((d) => fs.rmSync(d, { recursive: true, force: true })));
  copies.push(dir);
  fs.cpSync(path.join(__dirname, 'fixtures', name), dir, { recursive: true });
  copyIcon(dir);
  return path.join(dir, file);
}

// Generates PROJECT with the generator driver and answers the output folder.
// `tolerated`: message boxes that may appear (files the installation lacks).
function generateApp(project, args = [], tolerated = []) {
  const assert = require('node:assert');
  const r = require('node:child_process').spawnSync(DRIVER, [project, ...args], { encoding: 'utf8', env: process.env });
  const boxes = r.stderr.split('\n').filter((l) => l.startsWith('message box'));
  const unexpected = boxes.filter((l) => !tolerated.some((t) => l.includes(t)));
  assert.deepStrictEqual(unexpected, [], r.stderr);
  assert.strictEqual(r.status, boxes.length ? 2 : 0, `driver failed (${r.status}): ${r.stderr}`);
  return r.stdout.trim().split('\n').pop();
}

// The classes of the shipped toolbox, by type name.
function toolboxClasses() {
  const dir = path.resolve(__dirname, '..', '..', 'data', 'toolbox');
  const out = {};
  for (const f of fs.readdirSync(dir).filter((n) => n.endsWith('.json'))) {
    const cls = JSON.parse(fs.readFileSync(path.join(dir, f), 'utf8'));
    if (cls._type) out[cls._type] = cls;
  }
  return out;
}

module.exports = { launch, openPage, generateApp, toolboxClasses, copyIcon, fixtureProject, EXECUTABLE };

'use strict';
// Opens a packaged Electron wrapper's index.html in headless Chromium with
// the page globals of Electron's renderer (nodeIntegration on, no context
// isolation): require() of a file relative to the page, module, process.
// Then drives the tip calculator sample. Prints "ok" or throws.
//
//   node wrapper-page.js ELECTRON_FOLDER
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { launch } = require('../../browser/browser');

const folder = path.resolve(process.argv[2]);
const index = path.join(folder, 'index.html');

// Every local file the page names is in the package.
const html = fs.readFileSync(index, 'utf8');
const named = [...html.matchAll(/\b(?:src|href)\s*=\s*["']([^"'#?]+)/g), ...html.matchAll(/require\('([^']+)'\)/g)]
  .map((m) => m[1])
  .filter((n) => !/^[a-z][a-z0-9+.-]*:|^\/\//i.test(n));
assert.ok(named.includes('./tarn/library/jquery3.js'), html);
for (const name of named) assert.ok(fs.existsSync(path.join(folder, decodeURIComponent(name))), `missing ${name}`);

function electronGlobals() {
  const load = (name) => {
    const url = new URL(name, location.href).href;
    const xhr = new XMLHttpRequest();
    try {
      xhr.open('GET', url, false);
      xhr.send();
    } catch (e) {
      throw new Error(`Cannot find module '${name}'`);
    }
    if ((xhr.status !== 0 && xhr.status !== 200) || !xhr.responseText) throw new Error(`Cannot find module '${name}'`);
    const module = { exports: {} };
    new Function('module', 'exports', 'require', xhr.responseText).call(window, module, module.exports, load);
    return module.exports;
  };
  window.require = load;
  window.module = { exports: {} };
  window.exports = window.module.exports;
  window.process = { platform: 'linux', type: 'renderer', versions: { electron: '33.2.0' } };
}

(async () => {
  const { context, close } = await launch();
  try {
    await context.addInitScript(electronGlobals);
    const page = await context.newPage();
    const errors = [];
    page.on('console', (msg) => { if (msg.type() === 'error') errors.push(msg.text()); });
    page.on('pageerror', (err) => errors.push(String(err)));
    await page.goto(pathToFileURL(index).href, { waitUntil: 'load' });
    await page.waitForSelector('#Form1', { state: 'visible' });
    assert.strictEqual(await page.evaluate(() => typeof isElectron !== 'undefined' && isElectron), true);
    assert.strictEqual(await page.evaluate(() => typeof window.$ === 'function' && typeof $.mobile), 'object');
    await page.fill('#TextBox1', '80');
    await page.click('#Button1');
    await page.waitForFunction(() => document.getElementById('Label1').textContent.startsWith('Tip '));
    assert.strictEqual(await page.textContent('#Label1'), 'Tip 12.00, total 92.00');
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
  }
  console.log('ok');
})().catch((e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});

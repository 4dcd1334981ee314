'use strict';
// The installed "pwa.js" template as the generator fills it, in headless
// Chromium: quiet on file:// pages; over http on 127.0.0.1 it registers
// itself as the service worker, caches the listed files, serves the
// application when the server is gone, lets a newer generation through at
// once and drops the caches of older ones.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const vm = require('node:vm');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { launch, openPage, fixtureProject } = require('./browser');

const BUILD = process.env.KESTREL_BUILD_DIR || path.resolve(__dirname, '..', '..', 'build');
const INSTALL = process.env.KESTREL_INSTALL_TREE || path.join(BUILD, 'kestrel');
const DRIVER = path.join(BUILD, 'tests', 'browser', 'kestrel_generate_app');
const CLICKER = fixtureProject('clicker', 'Clicker.project');
const DESIGNER = path.join(__dirname, 'fixtures', 'designer', 'Designer.project');

function generate(project) {
  const r = spawnSync(DRIVER, [project], { encoding: 'utf8', env: process.env });
  assert.strictEqual(r.status, 0, `driver failed (${r.status}): ${r.stderr}`);
  return r.stdout.trim().split('\n').pop();
}

// The generated page with the web-app script loaded the usual way.
function loadPwaScript(folder) {
  const file = path.join(folder, 'index.html');
  const html = fs.readFileSync(file, 'utf8');
  fs.writeFileSync(file, html.replace('</body>', "<script src='pwa.js'></script>\n</body>"));
}

// A static server of the folder; `offline` makes every request of the
// application fail. The browser's own icon request is no part of it.
function serve(folder) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.json': 'application/json', '.png': 'image/png' };
  const state = { offline: false };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    if (name === 'favicon.ico') {
      res.writeHead(204);
      return res.end();
    }
    if (state.offline) return req.socket.destroy();
    const file = path.join(folder, name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file)) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, state, port: server.address().port })));
}

// Cache names and the paths each holds, as the page sees them.
function cached(page) {
  return page.evaluate(async () => {
    const out = {};
    for (const key of await caches.keys())
      out[key] = (await (await caches.open(key)).keys()).map((r) => new URL(r.url).pathname).sort();
    return out;
  });
}

// Generous: under a loaded CI machine the worker's install can take seconds.
async function until(what, probe) {
  for (const end = Date.now() + 120000; Date.now() < end;) {
    const v = await probe();
    if (v) return v;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail(`timed out waiting for ${typeof what === 'function' ? what() : what}`);
}

test('the generator fills the installed template: version, file list and title', () => {
  const out = generate(CLICKER);
  try {
    const template = fs.readFileSync(path.join(INSTALL, 'tarn', 'library', 'pwa.js'), 'utf8');
    for (const p of ['{version}', '{contentToCache}', '{title}']) assert.ok(template.includes(p), p);
    const text = fs.readFileSync(path.join(out, 'pwa.js'), 'utf8');
    assert.doesNotMatch(text, /\{version\}|\{contentToCache\}|\{title\}/);
    assert.match(text, /var VERSION = '\d{4}-\d\d-\d\d \d\d:\d\d:\d\d(\.\d{6})?';/);
    assert.match(text, /^\/\/ Offline support of Clicker,/);
    new vm.Script(text, { filename: 'pwa.js' });  // still a script
    // The list: the folder as it was before pwa.js and manifest.json.
    const list = text.slice(text.indexOf('var CONTENT = ['), text.indexOf('];') + 2);
    const names = vm.runInNewContext(list.replace('var CONTENT = ', ''));
    assert.deepStrictEqual(Array.from(names), ['code.js', 'index.html', 'tarn/tarn.js']);
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
});

test('a project without an icon gets the default icon of the installation', () => {
  const out = generate(DESIGNER);
  try {
    const manifest = JSON.parse(fs.readFileSync(path.join(out, 'manifest.json'), 'utf8'));
    assert.deepStrictEqual(manifest.icons.map((i) => [i.src, i.sizes]), [['tarn/images/192.png', '192x192']]);
    const png = fs.readFileSync(path.join(out, 'tarn', 'images', '192.png'));
    assert.strictEqual(png.toString('latin1', 1, 4), 'PNG');
    assert.deepStrictEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [192, 192]);
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
});

test('from a file the page runs without a worker and without a console error', async () => {
  const out = generate(CLICKER);
  const { context, close } = await launch();
  try {
    loadPwaScript(out);
    // Every registration the page asks for, and the end of its load handlers.
    await context.addInitScript(() => {
      window.registrations = 0;
      window.loaded = false;
      if (navigator.serviceWorker) {
        const register = navigator.serviceWorker.register.bind(navigator.serviceWorker);
        navigator.serviceWorker.register = (...args) => { window.registrations++; return register(...args); };
      }
      window.addEventListener('load', () => setTimeout(() => { window.loaded = true; }));
    });
    const { page, errors } = await openPage(context, pathToFileURL(path.join(out, 'index.html')).href);
    await page.click('#Button1');
    assert.strictEqual(await page.textContent('#Label1'), 'Clicked OK');
    await page.waitForFunction(() => window.loaded, null, { timeout: 120000 });
    assert.strictEqual(await page.evaluate(() => window.registrations), 0);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    fs.rmSync(out, { recursive: true, force: true });
  }
});

test('over http the worker caches the listed files, serves them offline and follows new generations', async () => {
  const out = generate(CLICKER);
  loadPwaScript(out);
  const { server, state, port } = await serve(out);
  const { context, close } = await launch();
  try {
    const { page, errors } = await openPage(context, `http://127.0.0.1:${port}/index.html`);
    await until('the worker to control the page', () => page.evaluate(() => !!navigator.serviceWorker.controller));
    const first = await cached(page);
    assert.strictEqual(Object.keys(first).length, 1);
    const [oldCache] = Object.keys(first);
    assert.ok(oldCache.startsWith(`tarn-pwa http://127.0.0.1:${port}/ `), oldCache);
    for (const f of ['/code.js', '/index.html', '/tarn/tarn.js']) assert.ok(first[oldCache].includes(f), f);

    // The server is gone: the application still starts and runs its code.
    state.offline = true;
    await page.reload({ waitUntil: 'load' });
    await page.click('#Button1');
    assert.strictEqual(await page.textContent('#Label1'), 'Clicked OK');

    // Back online with a changed page: it is seen at once, not the cached one.
    state.offline = false;
    const index = path.join(out, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('>Waiting<', '>Fresh<'));
    await page.reload({ waitUntil: 'load' });
    assert.strictEqual(await page.textContent('#Label1'), 'Fresh');

    // A newer generation's worker takes over and the older cache goes.
    const pwa = path.join(out, 'pwa.js');
    fs.writeFileSync(pwa, fs.readFileSync(pwa, 'utf8').replace(/var VERSION = '[^']*'/, "var VERSION = 'next'"));
    const update = () => page.evaluate(() => navigator.serviceWorker.getRegistration()
      .then((r) => r.installing || r.waiting || r.update()).catch(() => null));
    await update();
    let probes = 0;
    let seen = [];
    const next = await until(() => `only the new cache (caches seen last: ${JSON.stringify(seen)})`, async () => {
      const c = await cached(page);
      const keys = Object.keys(c);
      seen = keys;
      if (keys.length === 1 && keys[0].endsWith(' next')) return c;
      // The check the browser began itself after the reload may have read
      // the old script and taken this request's place: ask again now and then.
      if (++probes % 5 === 0) await update();
      return null;
    });
    assert.ok(Object.values(next)[0].includes('/code.js'));
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.close();
    fs.rmSync(out, { recursive: true, force: true });
  }
});

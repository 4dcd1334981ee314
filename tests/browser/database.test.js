'use strict';
// A generated application with a manifest database in headless Chromium,
// which has no WebSQL: the runtime's shipped SQLite imports the database on
// the first start, BASIC's Sql calls insert and read rows, and the rows are
// still there after a reload (the import is not redone), from a file://
// page and from the local static server alike. The form's onshow runs too.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { launch, openPage, generateApp, fixtureProject } = require('./browser');

const ROOT = path.resolve(__dirname, '..', '..');
const PROJECT = fixtureProject('notes', 'Notes.project');
const SHOTS = path.join(process.env.KESTREL_BUILD_DIR || path.join(ROOT, 'build'), 'screenshots');
// Only ends a hung run: a loaded machine may take long to load the page's SQLite.
const LIMIT = 120000;

// The environment's own local static server on a free loopback port.
async function serve(folder) {
  const child = spawn(process.execPath, [path.join(ROOT, 'data', 'node', 'local-server.js'), folder, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let first = '';
    child.stdout.on('data', (d) => {
      first += d;
      if (first.includes('\n')) resolve(Number(first.split('\n')[0]));
    });
    child.on('exit', (code) => reject(new Error(`local server ended with ${code}`)));
  });
  assert.ok(port > 0, 'the local server took a port');
  return { url: `http://127.0.0.1:${port}/index.html`, stop: () => child.kill() };
}

async function rowsShown(page) {
  await page.waitForFunction(() => {
    const t = document.getElementById('RowsLabel').textContent;
    return t !== 'none';
  }, null, { timeout: LIMIT });
  return {
    rows: await page.textContent('#RowsLabel'),
    imported: await page.textContent('#ImportLabel'),
  };
}

// Before the application's scripts run: every snackbar added to the page,
// with its text and place at that moment, and whether it was removed again.
function watchSnackbars() {
  window.__snackbars = [];
  new MutationObserver((records) => {
    for (const r of records) {
      for (const n of r.addedNodes) {
        if (n.nodeType !== 1 || !n.classList.contains('tarn-snackbar')) continue;
        const b = n.getBoundingClientRect();
        window.__snackbars.push({ node: n, removed: false, text: n.textContent,
          box: { x: b.x, y: b.y, width: b.width, height: b.height }, innerHeight });
      }
      for (const n of r.removedNodes) {
        const seen = window.__snackbars.find((b) => b.node === n);
        if (seen) seen.removed = true;
      }
    }
  }).observe(document, { childList: true, subtree: true });
}

let out;
test.before(() => { out = generateApp(PROJECT); });
test.after(() => { if (out) fs.rmSync(out, { recursive: true, force: true }); });

test('the generated notes app ships SQLite and the import script of its database', () => {
  for (const f of ['notes.js', 'tarn/library/sqljs/sql-asm.js', 'tarn/tarn.js']) assert.ok(fs.existsSync(path.join(out, f)), f);
  assert.ok(!fs.existsSync(path.join(out, 'notes.db')), 'the database travels as its import script');
  assert.match(fs.readFileSync(path.join(out, 'notes.js'), 'utf8'), /SQLImport\(\{"dbname": "notes.db"/);
});

for (const where of ['file', 'server']) {
  test(`rows inserted by BASIC Sql calls outlive a reload (${where} page)`, async () => {
    const server = where === 'server' ? await serve(out) : null;
    const { context, close } = await launch();
    // The browser's own request of a site icon is not the application's.
    await context.route('**/favicon.ico', (r) => r.fulfill({ status: 204 }));
    await context.addInitScript(watchSnackbars);
    try {
      const { page, errors } = await openPage(context, server ? server.url : pathToFileURL(path.join(out, 'index.html')).href);
      assert.strictEqual(await page.evaluate(() => typeof window.openDatabase), 'undefined', 'this browser has no WebSQL');
      assert.deepStrictEqual(await rowsShown(page), { rows: 'first, second, visit', imported: 'imported True' });
      // The form's onshow property and its {form}_onshow Sub ran when it was shown.
      assert.strictEqual(await page.textContent('#ShownLabel'), 'shown');
      assert.strictEqual(await page.getAttribute('#Form1', 'data-shown'), 'yes');
      // Snackbar: a brief message at the bottom of the page that goes by
      // itself. It may be gone before the test looks, so the page records
      // its coming and going (see watchSnackbars) and the test reads that.
      const shown = await page.waitForFunction(() => {
        const b = window.__snackbars[0];
        return b && { text: b.text, box: b.box, innerHeight: b.innerHeight };
      }, null, { timeout: LIMIT });
      const bar = await shown.jsonValue();
      assert.strictEqual(bar.text, '3 notes');
      const box = bar.box, height = bar.innerHeight;
      assert.ok(box.y > height / 2 && box.y + box.height <= height, `at the bottom: ${JSON.stringify(box)}`);
      if (where === 'file') {
        fs.mkdirSync(SHOTS, { recursive: true });
        await page.screenshot({ path: path.join(SHOTS, 'notes-database.png') });
      }
      await page.waitForFunction(() => window.__snackbars.some((b) => b.removed), null, { timeout: LIMIT });
      assert.strictEqual(await page.locator('.tarn-snackbar').count(), 0);

      await page.reload({ waitUntil: 'load' });
      assert.deepStrictEqual(await rowsShown(page), { rows: 'first, second, visit, visit', imported: 'imported False' });
      assert.deepStrictEqual(errors, []);
    } finally {
      await close();
      if (server) server.stop();
    }
  });
}

// The words that need a page, in headless Chromium against a local server.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { runtimePath, missingPackage } = require('./support/runtime');

const CHROMIUM = '/usr/bin/chromium';
const skip = missingPackage('playwright-core') || (!fs.existsSync(CHROMIUM) && `${CHROMIUM} is not installed`);

const PAGE = `<!DOCTYPE html><html><head><meta charset="utf-8"><title>app</title>
<script src="tarn/tarn.js"></script></head><body>
<div id="Form1" style="display:none">one</div><span id="AppTitle"></span><div id="Form2" style="display:none">two</div>
<script>
  window.events = [];
  Form2.onshow = function () { events.push('show Form2'); };
  Form1.onhide = function () { events.push('hide Form1'); };
  function Main() { events.push('main ' + TarnCurrentForm.id); }
  Tarn.preMainFunctions.push(function () { events.push('pre'); });
</script></body></html>`;

let server, base, context, page, userDir;
const received = [];

test.before(async () => {
  if (skip) return;
  server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (c) => { body += c; });
    req.on('end', () => {
      received.push(`${req.method} ${req.url} ${body}`);
      const url = new URL(req.url, 'http://x');
      if (url.pathname === '/index.html') { res.setHeader('Content-Type', 'text/html'); res.end(PAGE); return; }
      if (url.pathname === '/tarn/tarn.js') { res.setHeader('Content-Type', 'text/javascript'); res.end(fs.readFileSync(runtimePath)); return; }
      if (url.pathname === '/tarn/library/sqljs/sql-asm.js') {
        res.setHeader('Content-Type', 'text/javascript');
        res.end(fs.readFileSync(require.resolve('sql.js/dist/sql-asm.js', { paths: [__dirname] })));
        return;
      }
      if (url.pathname === '/notes.txt') { res.end(Buffer.from('caf\u00e9\nline 2', 'utf8')); return; }
      if (url.pathname === '/echo') { res.setHeader('Content-Type', 'application/json'); res.end(JSON.stringify({ method: req.method, query: url.search, body })); return; }
      res.writeHead(404);
      res.end('not here');
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${server.address().port}`;
  const { chromium } = require('playwright-core');
  userDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarn-chromium-'));
  context = await chromium.launchPersistentContext(userDir, {
    executablePath: CHROMIUM,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  page = await context.newPage();
  await page.goto(`${base}/index.html?name=A%20B&empty=`);
});

test.after(async () => {
  if (context) await context.close();
  if (server) server.close();
  if (userDir) fs.rmSync(userDir, { recursive: true, force: true });
});

// Answers the page's next dialogs in order and records what they showed.
function answerDialogs(actions) {
  const shown = [];
  const handler = async (dialog) => {
    shown.push([dialog.type(), dialog.message(), dialog.defaultValue()]);
    const act = actions.shift();
    if (act === undefined || act === false) await dialog.dismiss();
    else await dialog.accept(act === true ? undefined : act);
  };
  page.on('dialog', handler);
  return { shown, done: () => page.off('dialog', handler) };
}

test('MsgBox maps the browser dialogs to the buttons of its style', { skip }, async () => {
  const d = answerDialogs([true, true, false, false, true]);
  const answers = await page.evaluate(() => [
    MsgBox('Saved', vbInformation, 'Title'),
    MsgBox('Quit?', vbYesNo),
    MsgBox('Quit?', vbYesNo),
    MsgBox('Save changes?', vbYesNoCancel),
    MsgBox(12.5, vbOKCancel),
  ]);
  d.done();
  assert.deepEqual(answers, [1, 6, 7, 2, 1]);
  assert.deepEqual(d.shown.map((s) => s.slice(0, 2)), [
    ['alert', 'Saved'], ['confirm', 'Quit?'], ['confirm', 'Quit?'], ['confirm', 'Save changes?'], ['confirm', '12.5'],
  ]);
});

test('InputBox gives the typed text, or the empty text on Cancel', { skip }, async () => {
  const d = answerDialogs(['Ann', false]);
  const answers = await page.evaluate(() => [InputBox('Name?', 'Title', 'Bob'), InputBox('Name?', 'Title', 'Bob')]);
  d.done();
  assert.deepEqual(answers, ['Ann', '']);
  assert.deepEqual(d.shown[0], ['prompt', 'Name?', 'Bob']);
});

test('startApp and ChangeForm switch the visible form', { skip }, async () => {
  const state = await page.evaluate(() => {
    Tarn.startApp('Form1');
    const first = [Form1.style.display, Form2.style.display, TarnCurrentForm.id];
    ChangeForm(Form2);
    return { first, second: [Form1.style.display, Form2.style.display, TarnCurrentForm.id], events };
  });
  assert.deepEqual(state.first, ['block', 'none', 'Form1']);
  assert.deepEqual(state.second, ['none', 'block', 'Form2']);
  assert.deepEqual(state.events, ['pre', 'main Form1', 'hide Form1', 'show Form2']);
});

// What the translator writes for each word of the dialect's tables, as a
// value and as a statement, names something the page has; the words
// without a meaning are refused instead.
test('every global the translator emits for a word of the tables exists in the page', { skip }, async () => {
  const { translate, BUILTINS, NO_MEANING } = require(path.join(path.dirname(runtimePath), '..', 'node', 'basic', 'translator'));
  const emitted = new Set(), refused = [];
  for (const word of BUILTINS.values()) {
    if (word === 'arguments') continue;  // JavaScript's own, inside functions only
    for (const code of [`x = ${word}`, `${word} 1`]) {
      const r = translate(code);
      if (r.error) { if (!refused.includes(word)) refused.push(word); continue; }
      const m = /^(?:var x;\n)?(?:x = )?([A-Za-z_$][\w$.]*)/.exec(r.output);
      if (m) emitted.add(m[1]);
    }
  }
  assert.deepEqual(refused.map((w) => w.toLowerCase()).sort(), [...NO_MEANING].sort());
  const missing = await page.evaluate((paths) => paths.filter((p) => {
    let o = window;
    for (const k of p.split('.')) {
      if (o === null || o === undefined || !(k in Object(o))) return true;
      o = o[k];
    }
    return false;
  }), [...emitted]);
  assert.deepEqual(missing, []);
  assert.ok(emitted.has('Snackbar') && emitted.has('Tarn.chain') && emitted.has('Now'), [...emitted].join(' '));
});

test('ReadFile, Ajax and GetJSON against the server', { skip }, async () => {
  const r = await page.evaluate(async (closedPort) => {
    const file = ReadFile('notes.txt');
    const missing = ReadFile('nothing.txt');
    const sync = Ajax('echo', 'GET', { q: 'a b' });
    const unreachable = Ajax(`http://127.0.0.1:${closedPort}/`);
    const posted = await new Promise((resolve) => Ajax('echo', 'POST', { name: 'A&B' }, (text) => resolve(JSON.parse(text))));
    const failed = await new Promise((resolve) => Ajax('nothing', 'GET', null, () => resolve('ok'), (req) => resolve(req.status)));
    const json = await new Promise((resolve) => GetJSON('echo', { id: 7 }, resolve));
    return {
      file: [file.status, file.responseText], missing: missing.status, sync: [sync.status, JSON.parse(sync.responseText).query],
      unreachable: unreachable.status, posted, failed, json,
    };
  }, await closedPort());
  assert.deepEqual(r.file, [200, 'caf\u00e9\nline 2']);
  assert.equal(r.missing, 404);
  assert.deepEqual(r.sync, [200, '?q=a%20b']);
  assert.equal(r.unreachable, 0);
  assert.deepEqual(r.posted, { method: 'POST', query: '', body: 'name=A%26B' });
  assert.equal(r.failed, 404);
  assert.deepEqual(r.json, { method: 'GET', query: '?id=7', body: '' });
});

test('URL parameters, locale, system information and application values', { skip }, async () => {
  const r = await page.evaluate(() => [GetURLParameter('name'), GetURLParameter('empty'), GetURLParameter('none'),
    typeof GetLocale(), SysInfo(0) > 0, SysInfo(5) === navigator.userAgent, AppTitle]);
  assert.deepEqual(r, ['A B', '', '', 'string', true, true, ''], 'an element with the id AppTitle does not hide the value');
});

test('without WebSQL a SQLite that cannot be loaded fails the database words through their callbacks; the page runs on', { skip }, async () => {
  const r = await page.evaluate(async () => {
    if (typeof openDatabase === 'function') return 'has WebSQL';
    const shipped = Tarn.sqlEngineUrl;
    Tarn.sqlEngineUrl = '/nowhere/sql-asm.js';
    const failed = await new Promise((resolve) => Sql(SqlOpenDatabase('gone'), 'CREATE TABLE t (a)', () => resolve('ran'), (e) => resolve(e.message)));
    const reported = await new Promise((resolve) =>
      SQLImport({ dbname: 'gone2.db', dbver: '1', ddl: {}, dml: [], version: 2 }, () => resolve('imported'), false, (e) => resolve(e.message)));
    Tarn.sqlEngineUrl = shipped;
    return [failed, reported, Mid('still running', 7)];
  });
  if (r === 'has WebSQL') return;
  assert.match(r[0], /Could not load SQLite from \/nowhere/);
  assert.match(r[1], /Could not load SQLite/);
  assert.equal(r[2], 'running');
});

test('without WebSQL the shipped SQLite keeps transactions whole and stores the database in IndexedDB', { skip }, async () => {
  const r = await page.evaluate(async () => {
    if (typeof openDatabase === 'function') return 'has WebSQL';
    const db = SqlOpenDatabase('shop');
    const run = (statements) => new Promise((resolve) => Sql(db, statements, () => resolve('ok'), (e) => resolve('failed: ' + e.message)));
    const count = () => new Promise((resolve) => Sql(db, [['SELECT COUNT(*) AS n FROM items', [], (tx, rs) => resolve(rs.rows.item(0).n)]], null, (e) => resolve(e.message)));
    const out = [];
    // A failing statement whose handler answers false is passed over.
    out.push(await run(['CREATE TABLE items (name TEXT UNIQUE)', ['INSERT INTO items VALUES (?)', ['tea']],
      ['INSERT INTO items VALUES (?)', ['tea'], null, () => false], ['INSERT INTO items VALUES (?)', ['milk']]]));
    // Any other failure rolls the whole transaction back.
    out.push(await run([['INSERT INTO items VALUES (?)', ['sugar']], ['INSERT INTO items VALUES (?)', ['tea']]]));
    out.push(await count());
    const stored = await new Promise((resolve) => {
      const open = indexedDB.open('tarn-sqlite');
      open.onsuccess = () => {
        const get = open.result.transaction('databases').objectStore('databases').get('shop');
        get.onsuccess = () => resolve(get.result ? get.result.length : 0);
      };
    });
    out.push(stored > 0);
    // Dump, export and import read and write through the same database.
    out.push(await new Promise((resolve) => SQLDump(db, resolve)));
    const record = await new Promise((resolve) => SQLExport(db, 'copy', resolve));
    out.push(await new Promise((resolve) => SQLImport(record, (copy, imported) =>
      Sql(copy, [['SELECT name FROM items ORDER BY name', [], (tx, rs) => resolve([imported, rs.rows.item(0).name, rs.rows.length])]]))));
    return out;
  });
  if (r === 'has WebSQL') return;
  assert.equal(r[0], 'ok');
  assert.match(r[1], /^failed: .*UNIQUE/);
  assert.deepEqual(r.slice(2, 4), [2, true]);
  assert.equal(r[4], 'CREATE TABLE items (name TEXT UNIQUE);\nINSERT INTO "items" ("name") VALUES (\'tea\');\n' +
    'INSERT INTO "items" ("name") VALUES (\'milk\');');
  assert.deepEqual(r[5], [true, 'milk', 2]);

  // A schema-only transaction is stored too: a fresh page of the same site sees it.
  await page.evaluate(() => new Promise((resolve) => Sql(SqlOpenDatabase('schema'), 'CREATE TABLE plans (a)', resolve)));
  const fresh = await context.newPage();
  try {
    await fresh.goto(`${base}/index.html`);
    const tables = await fresh.evaluate(() => new Promise((resolve) => Sql(SqlOpenDatabase('schema'),
      [["SELECT name FROM sqlite_master WHERE type = 'table'", [], (tx, rs) => resolve(rs.rows.length ? rs.rows.item(0).name : 'none')]],
      null, (e) => resolve(e.message))));
    assert.equal(tables, 'plans');
  } finally {
    await fresh.close();
  }
});

async function closedPort() {
  const s = http.createServer();
  await new Promise((r) => s.listen(0, '127.0.0.1', r));
  const port = s.address().port;
  await new Promise((r) => s.close(r));
  return port;
}

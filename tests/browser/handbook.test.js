'use strict';
// The handbook's "Controls in code" examples, as the handbook prints them,
// in the form's code of a generated app (BASIC translated by the real tool
// service) in headless Chromium: each Sub is called and the page shows what
// the handbook says it shows.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { launch, openPage, generateApp } = require('./browser');

const ROOT = process.env.KESTREL_SOURCE_DIR || path.resolve(__dirname, '..', '..');
const HANDBOOK = fs.readFileSync(path.join(ROOT, 'data', 'docs', 'wiki', 'Handbook.html'), 'utf8');
const decode = (s) => s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&amp;/g, '&');
const examples = new Map(
  [...HANDBOOK.matchAll(/<code class="language-basic" id="example-([A-Za-z]+)">([\s\S]*?)<\/code>/g)].map((m) => [m[1], decode(m[2])]));

// What the handbook says each example does, checked on the page.
const checks = {
  async ButtonWait(page, call) {
    await call('ButtonWait');
    assert.strictEqual(await page.textContent('#Button1'), 'Please wait');
    assert.strictEqual(await page.isDisabled('#Button1'), true);
  },
  async Shout(page, call) {
    await page.fill('#TextBox1', 'Ann ');
    await call('Shout');
    assert.strictEqual(await page.inputValue('#TextBox1'), 'ANN');
  },
  async DoubleIt(page, call) {
    assert.strictEqual(await page.getAttribute('#TextBox2', 'type'), 'number');
    await page.fill('#TextBox2', '21');
    await call('DoubleIt');
    assert.strictEqual(await page.inputValue('#TextBox2'), '42');
    await page.fill('#TextBox2', '');
    await call('DoubleIt');
    assert.strictEqual(await page.inputValue('#TextBox2'), '0');
  },
  async ShowTotal(page, call) {
    await call('ShowTotal');
    assert.strictEqual(await page.textContent('#Label1'), 'Total: 1,234.50');
  },
  async FillList(page, call) {
    await call('FillList');
    const entries = await page.$$eval('#List1 li', (lis) => lis.map((li) => [li.textContent, li.querySelector('a').className]));
    assert.deepStrictEqual(entries.map(([t]) => t), ['Red', 'Green', 'Blue']);
    // Styled as the list's own entries are.
    for (const [, cls] of entries) assert.match(cls, /\bui-btn\b/);
    assert.strictEqual(await page.textContent('#Label1'), '3 colours, the first Red');
    await page.click('#List1 li:nth-child(2) a');
    assert.strictEqual(await page.textContent('#Label1'), 'Entry 1: Green');
  },
  async ChooseLast(page, call) {
    await call('ChooseLast');
    assert.strictEqual(await page.inputValue('#Select1'), '4');
    assert.strictEqual(await page.textContent('#Label1'), '4 of 4');
    // The styled button over the select shows the new choice.
    assert.match(await page.textContent('#Select1-button'), /Four/);
  },
  async ShowSun(page, call) {
    await call('ShowSun');
    await page.waitForFunction(() => Image1.complete && Image1.naturalWidth > 0, null, { timeout: 30000 });
    assert.match(await page.evaluate(() => Image1.src), /\/sun\.png$/);
    assert.strictEqual(await page.getAttribute('#Image1', 'alt'), 'The sun');
  },
};

function project(dir) {
  const w = (type, id, top, extra = {}) => ({ '!type': type, children: [], id, left: 20, top, ...extra });
  const form = {
    '!type': 'Form', id: 'Form1', language: 'BASIC',
    children: [
      w('Button_jqm14', 'Button1', 10, { value: 'Press me' }),
      w('TextBox_jqm14', 'TextBox1', 70),
      w('TextBox_jqm14', 'TextBox2', 120, { inputType: 'number' }),
      w('Label_jqm14', 'Label1', 170, { value: 'Label' }),
      w('List_jqm14', 'List1', 210, { items: 'Apples,Pears' }),
      w('Select_jqm14', 'Select1', 400, { items: 'One,Two,Three' }),
      w('Image_jqm14', 'Image1', 460, { width: 14, height: 14 }),
    ],
    script: [...examples.values()].join('\n\n') + '\n',
  };
  const doc = {
    '!type': 'Project', filename: '', version: 10,
    children: [{ '!type': 'Page', id: 'Handbook', title: 'Handbook', language: 'BASIC', firstform: 'Form1', manifest: 'sun.png', children: [form] }],
  };
  fs.copyFileSync(path.join(ROOT, 'third_party', 'web', 'node_modules', 'jquery-mobile', 'dist', 'images', 'icons-png', 'star-black.png'),
    path.join(dir, 'sun.png'));
  const file = path.join(dir, 'Handbook.project');
  fs.writeFileSync(file, JSON.stringify(doc));
  return file;
}

test("every example of the handbook's Controls in code does what the handbook says", async (t) => {
  assert.deepStrictEqual([...examples.keys()].sort(), Object.keys(checks).sort(), 'every example has its check, every check its example');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'handbook-'));
  const out = generateApp(project(dir));
  const { context, close } = await launch();
  try {
    for (const [name, check] of Object.entries(checks)) {
      await t.test(name, async () => {
        // A fresh page for each, so that one example's changes do not help the next.
        const { page, errors } = await openPage(context, pathToFileURL(path.join(out, 'index.html')).href);
        await page.waitForSelector('#Form1', { state: 'visible' });
        const call = (sub) => page.evaluate((s) => window[s](), sub);
        await check(page, call);
        assert.deepStrictEqual(errors, []);
        await page.close();
      });
    }
  } finally {
    await close();
    fs.rmSync(out, { recursive: true, force: true });
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

'use strict';
// A generated application in headless Chromium: the generator driver writes
// the fixture project (BASIC translated by the real tool service), the page
// is opened from its folder, the button's BASIC handler changes the label.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { launch, openPage, generateApp, fixtureProject } = require('./browser');

const PROJECT = fixtureProject('clicker', 'Clicker.project');
const generate = (args, tolerated) => generateApp(PROJECT, args, tolerated);

test('the generated clicker runs in Chromium: a click runs the BASIC handler', async () => {
  const out = generate();
  try {
    for (const f of ['index.html', 'code.js', 'tarn/tarn.js', 'pwa.js', 'manifest.json', 'icon.png'])
      assert.ok(fs.existsSync(path.join(out, f)), f);
    assert.match(fs.readFileSync(path.join(out, 'code.js'), 'utf8'), /function Button1_onclick\(\)/);
    const { context, close } = await launch();
    try {
      const { page, errors } = await openPage(context, pathToFileURL(path.join(out, 'index.html')).href);
      await page.waitForSelector('#Form1', { state: 'visible' });
      assert.strictEqual(await page.textContent('#Label1'), 'Waiting');
      await page.click('#Button1');
      assert.strictEqual(await page.textContent('#Label1'), 'Clicked OK');
      assert.strictEqual(await page.evaluate(() => AppTitle), 'Clicker');
      assert.deepStrictEqual(errors, []);
    } finally {
      await close();
    }
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
});

test('the design page of the clicker loads without starting the application', async () => {
  // The design editor's own runtime files are not installed yet.
  const out = generate(['--design'], ['jsutils/design.js', 'images/designscreen8.png']);
  try {
    assert.ok(!fs.existsSync(path.join(out, 'code.js')));
    const html = fs.readFileSync(path.join(out, 'index.html'), 'utf8');
    assert.ok(!html.includes("<script src='code.js'></script>"));
    const { context, close } = await launch();
    try {
      const { page, errors } = await openPage(context, pathToFileURL(path.join(out, 'index.html')).href);
      assert.strictEqual(await page.isVisible('#Form1'), false, 'the design editor shows the forms itself');
      assert.deepStrictEqual(errors, []);
    } finally {
      await close();
    }
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
});

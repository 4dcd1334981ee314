'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { launch, openPage } = require('./browser');

test('headless Chromium runs a local page and reports its errors', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrel-page-'));
  const file = path.join(dir, 'index.html');
  fs.writeFileSync(file, '<button id="b" onclick="this.textContent=\'done\'">go</button>' +
    '<script>console.error("expected")</script>');
  const { context, close } = await launch();
  try {
    const { page, errors } = await openPage(context, pathToFileURL(file).href);
    await page.click('#b');
    assert.strictEqual(await page.textContent('#b'), 'done');
    assert.deepStrictEqual(errors, ['expected']);
  } finally {
    await close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

'use strict';
// Text from the project never runs as script in the generated application:
// values that would end an inline script block or open a new attribute are
// generated and loaded in headless Chromium, and their marker must not be set.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { launch, openPage, copyIcon } = require('./browser');

const BUILD = process.env.KESTREL_BUILD_DIR || path.resolve(__dirname, '..', '..', 'build');
const DRIVER = path.join(BUILD, 'tests', 'browser', 'kestrel_generate_app');
const FIXTURE = path.join(__dirname, 'fixtures', 'clicker');

const breakOut = (tag) => `</script><script>window.__pwned = (window.__pwned || []).concat('${tag}')</script>`;
const TITLE = `Tags like </script> explained ${breakOut('title')}`;
const ITEMS = `One,Two ${breakOut('items')},Three`;

function widget(type, id, top, values) {
  return { '!type': type, children: [], id, left: 20, top, ...values };
}

test('hostile project values stay text in the generated application', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrel-hostile-'));
  const project = JSON.parse(fs.readFileSync(path.join(FIXTURE, 'Clicker.project'), 'utf8'));
  copyIcon(dir);
  const page = project.children[0];
  page.title = TITLE;
  page.version = `1.0 ${breakOut('version')}`;
  const form = page.children[0];
  const label = form.children.find((c) => c.id === 'Label1');
  Object.assign(label, {
    class: "plain' onclick='window.__pwned=1",
    style: "border:1px solid red' onmouseover='window.__pwned=1",
    color: "red' data-color='x",
    width: "120px' data-width='x",
    fontFamily: "'Open Sans', sans-serif",
  });
  form.children.push(
    widget('List_jqm14', 'List1', 160, { items: ITEMS }),
    widget('RadioButton_jqm14', 'Radio1', 320, { items: ITEMS, value: `Two ${breakOut('value')}` }),
    widget('Select_bs5', 'Select1', 520, { items: ITEMS, itemValues: `a,b ${breakOut('values')},c` }),
    widget('Table_bs5', 'Table1', 600, { columns: `A,B ${breakOut('columns')}`, rows: `1,2 ${breakOut('rows')}` }),
  );
  const file = path.join(dir, 'Hostile.project');
  fs.writeFileSync(file, JSON.stringify(project, null, 2));

  const r = spawnSync(DRIVER, [file], { encoding: 'utf8', env: process.env });
  assert.strictEqual(r.status, 0, r.stderr);
  const out = r.stdout.trim().split('\n').pop();
  const { context, close } = await launch();
  try {
    const { page: tab, errors } = await openPage(context, pathToFileURL(path.join(out, 'index.html')).href);
    await tab.waitForSelector('#Form1', { state: 'visible' });
    assert.strictEqual(await tab.evaluate(() => window.__pwned), undefined);
    assert.deepStrictEqual(errors, []);
    // The app started whole: the title is the text typed, the handler still runs.
    assert.strictEqual(await tab.title(), TITLE);
    assert.strictEqual(await tab.evaluate(() => AppTitle), TITLE);
    await tab.click('#Button1');
    assert.strictEqual(await tab.textContent('#Label1'), 'Clicked OK');
    // Attribute values opened no attribute; the font family reached the style.
    const seen = await tab.evaluate(() => {
      const el = document.getElementById('Label1');
      return { names: el.getAttributeNames().sort(), cls: el.getAttribute('class'), font: el.style.fontFamily };
    });
    assert.deepStrictEqual(seen.names, ['class', 'id', 'style']);
    assert.strictEqual(seen.cls, "plain' onclick='window.__pwned=1");
    assert.match(seen.font, /Open Sans/);
    assert.deepStrictEqual(await tab.evaluate(() => [...document.querySelectorAll('#Select1 option')].map((o) => o.text)),
      ['One', `Two ${breakOut('items')}`, 'Three']);
  } finally {
    await close();
    fs.rmSync(out, { recursive: true, force: true });
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

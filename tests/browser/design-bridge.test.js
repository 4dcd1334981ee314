'use strict';
// The design page's script bridge (tarn/design.js) in headless Chromium. The
// generator driver makes the design folder of the fixture; the test then
// writes the form's page the way the design editor does (its design block
// before "</body>") and talks to it only as the editor does: by running
// "document.title = " followed by an expression.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { randomUUID } = require('node:crypto');
const { pathToFileURL } = require('node:url');
const { launch, openPage } = require('./browser');

const BUILD = process.env.KESTREL_BUILD_DIR || path.resolve(__dirname, '..', '..', 'build');
const INSTALL = process.env.KESTREL_INSTALL_TREE || path.join(BUILD, 'kestrel');
const DRIVER = path.join(BUILD, 'tests', 'browser', 'kestrel_generate_app');
const PROJECT = path.join(__dirname, 'fixtures', 'designer', 'Designer.project');

function generateDesignFolder() {
  const r = spawnSync(DRIVER, [PROJECT, '--design'], { encoding: 'utf8', env: process.env });
  assert.strictEqual(r.status, 0, `driver failed (${r.status}): ${r.stderr}`);
  return r.stdout.trim().split('\n').pop();
}

// The editor's design block for Form1; `extra` goes between the bridge and
// the inline script, `token` null leaves the token assignment out.
function designBlock(token, { extra = '', grid = true } = {}) {
  const ready = [
    "$(document).ready(function() {",
    "  $('[id]').each(function () { if (this.id && typeof window[this.id] === 'undefined') window[this.id] = this; });",
    "  var form = document.getElementById('Form1');",
    "  form.style.display = 'block'; form.style.left = '0px'; form.style.top = '0px';",
    `  if (${grid}) {`,
    "    var g = document.createElement('div');",
    "    g.setAttribute('style', \"background-image: url('tarn/designscreen8.png'); background-color: transparent; " +
      "position: absolute; left: 0px; top: 0px; width: 320px; height: 568px\");",
    "    form.insertBefore(g, form.firstChild);",
    "  }",
    "});",
  ].join('\n');
  return '<script src="tarn/design.js"></script>\n' + extra +
    '<script>\n' + ready + '\n' + (token === null ? '' : `Tarn.designEditor.uuid = '${token}';\n`) +
    '</script>\n</body>';
}

function writeDesignPage(folder, token, options) {
  const html = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
  const page = html.split('</body>').join(designBlock(token, options)).split('<title>').join('<title>Design: ');
  const file = path.join(folder, `${randomUUID()}.html`);
  fs.writeFileSync(file, page);
  return pathToFileURL(file).href;
}

// What the editor's script runner does; every result must survive JSON.
async function run(page, expression) {
  const value = await page.evaluate(`document.title = ${expression}`);
  return JSON.parse(JSON.stringify(value === undefined ? null : value));
}

// A generous bound: it only ends a hung run.
async function waitLoaded(page) {
  for (const until = Date.now() + 60000; Date.now() < until;) {
    if ((await run(page, 'Tarn.designEditor.loaded')) === true) return;
    await page.waitForTimeout(50);
  }
  assert.fail('Tarn.designEditor.loaded never became true');
}

// The drawn boxes in form coordinates, by kind.
function drawn(page, kind) {
  return page.evaluate((k) => {
    const o = document.getElementById('Form1').getBoundingClientRect();
    return [...document.querySelectorAll(`[data-tarn-design="${k}"]`)].map((b) => {
      const r = b.getBoundingClientRect();
      return { id: b.getAttribute('data-id'), rect: [r.left - o.left, r.top - o.top, r.width, r.height],
        handles: b.querySelectorAll('[data-tarn-design="handle"]').length, visible: b.checkVisibility() };
    });
  }, kind);
}

const near = (actual, expected, what) =>
  expected.forEach((v, i) => assert.ok(Math.abs(actual[i] - v) < 0.51, `${what}: ${actual} vs ${expected}`));

let folder, browser;
test.before(async () => {
  folder = generateDesignFolder();
  browser = await launch();
});
test.after(async () => {
  if (browser) await browser.close();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

async function open(token, options) {
  const opened = await openPage(browser.context, writeDesignPage(folder, token, options));
  await opened.page.setViewportSize({ width: 324, height: 572 });
  return opened;
}

test('the design generation ships the bridge and the grid image from the installation', () => {
  for (const [shipped, installed] of [['tarn/design.js', 'jsutils/design.js'],
    ['tarn/designscreen8.png', 'images/designscreen8.png']]) {
    assert.deepStrictEqual(fs.readFileSync(path.join(folder, shipped)),
      fs.readFileSync(path.join(INSTALL, installed)), shipped);
  }
});

test('the page answers its token, becomes ready and maps every element of the form', async () => {
  const token = randomUUID().replace(/-/g, '');
  const { page, errors } = await open(token);
  assert.strictEqual(await run(page, 'Tarn.designEditor.uuid'), token);
  await waitLoaded(page);
  const map = await run(page, 'Tarn.designEditor.map');
  // Rectangles are what the page shows (Container1's 1-pixel border counts)
  // and nested elements are measured from the form's corner, not their
  // parent's; the other form's elements and the form itself are left out.
  near(map.Button1, [20, 20], 'Button1');
  near(map.Container1, [40, 100, 202, 152], 'Container1');
  near(map.Label1, [51, 111, 100], 'Label1');
  assert.ok(map.Button1[2] > 0 && map.Button1[3] > 0);
  // After the box, what margins, padding and borders add to the element's own values.
  for (const entry of Object.values(map)) assert.ok(entry.length === 8 && entry.every(Number.isFinite), `${entry}`);
  assert.deepStrictEqual(Object.keys(map).sort(), ['Button1', 'Container1', 'Label1']);
  // The grid tile is there and is an 8-pixel image.
  const tile = await page.evaluate(() => new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve([img.naturalWidth, img.naturalHeight]);
    img.onerror = () => resolve(null);
    img.src = 'tarn/designscreen8.png';
  }));
  assert.deepStrictEqual(tile, [8, 8]);
  assert.deepStrictEqual(errors, []);
});

test('ready waits for the page\'s own ready function, even when a library holds it back', async () => {
  // Records, when loaded turns true, whether the form was still hidden.
  const extra = "<script>$.holdReady(true); setTimeout(function () { $.holdReady(false); }, 400);\n" +
    "(function (e) { var v = e.loaded; Object.defineProperty(e, 'loaded', { get: function () { return v; }, " +
    "set: function (x) { if (x) window.readyAtDisplay = getComputedStyle(document.getElementById('Form1')).display; " +
    "v = x; } }); })(Tarn.designEditor);</script>\n";
  const { page, errors } = await open(randomUUID().replace(/-/g, ''), { extra });
  await waitLoaded(page);
  assert.strictEqual(await page.evaluate(() => window.readyAtDisplay), 'block');
  assert.deepStrictEqual(errors, []);
});

test('a page that did not assign its token answers one that matches nothing', async () => {
  const { page } = await open(null);
  const answer = await run(page, 'Tarn.designEditor.uuid');
  assert.strictEqual(typeof answer, 'string');
  assert.strictEqual(answer, '');
});

test('select frames exactly the listed elements, with handles only where resizable', async () => {
  const { page, errors } = await open(randomUUID().replace(/-/g, ''));
  await waitLoaded(page);
  const map = await run(page, 'Tarn.designEditor.map');
  assert.strictEqual(await run(page, `Tarn.designEditor.select(${JSON.stringify([['Button1', true], ['Label1', false]])})`), 2);
  const frames = Object.fromEntries((await drawn(page, 'frame')).map((f) => [f.id, f]));
  assert.deepStrictEqual(Object.keys(frames).sort(), ['Button1', 'Label1']);
  const b = map.Button1, l = map.Label1;
  near(frames.Button1.rect, [b[0] - 4, b[1] - 4, b[2] + 8, b[3] + 8], 'resizable frame');
  near(frames.Label1.rect, [l[0] - 1, l[1] - 1, l[2] + 2, l[3] + 2], 'fixed frame');
  assert.strictEqual(frames.Button1.handles, 8);
  assert.strictEqual(frames.Label1.handles, 0);

  // A new selection replaces the frames; unknown ids are skipped.
  for (const [list, expected] of [[[['Container1', true], ['Nowhere', true]], ['Container1']], [[], []]]) {
    assert.strictEqual(await run(page, `Tarn.designEditor.select(${JSON.stringify(list)})`), expected.length);
    assert.deepStrictEqual((await drawn(page, 'frame')).map((f) => f.id), expected);
  }
  // Frames and marks never enter the map.
  assert.deepStrictEqual(await run(page, 'Tarn.designEditor.map'), map);
  assert.deepStrictEqual(errors, []);
});

test('setFrameRect shows the element at the rectangle at once, moved or resized, frame and lines following', async () => {
  const { page, errors } = await open(randomUUID().replace(/-/g, ''));
  await waitLoaded(page);
  const { Button1: b } = await run(page, 'Tarn.designEditor.map');
  await run(page, `Tarn.designEditor.select([["Button1", true], ["Label1", true]])`);
  await run(page, `Tarn.designEditor.createPosLines("Button1", ${JSON.stringify(b)})`);

  const cases = [
    { what: 'move', id: 'Button1', rect: [100, 200, Math.trunc(b[2]), Math.trunc(b[3])], moving: true },
    { what: 'move again from the moved place', id: 'Button1', rect: [0, 0, Math.trunc(b[2]), Math.trunc(b[3])], moving: true },
    { what: 'resize inside a container', id: 'Label1', rect: [60, 130, 150, 40] },
    { what: 'resize smaller from the top-left', id: 'Label1', rect: [80, 140, 5, 5] },
  ];
  for (const c of cases) {
    const args = [JSON.stringify(c.id), `[${c.rect.join(', ')}]`].concat(c.moving ? ['true'] : []);
    assert.strictEqual(await run(page, `Tarn.designEditor.setFrameRect(${args.join(', ')})`), true, c.what);
    near((await run(page, 'Tarn.designEditor.map'))[c.id], c.rect, c.what);
    const frame = (await drawn(page, 'frame')).find((f) => f.id === c.id);
    const f = [c.rect[0] - 4, c.rect[1] - 4, c.rect[2] + 8, c.rect[3] + 8];
    near(frame.rect, f, `${c.what}: frame`);
    // The handles go with the frame: corners and middles of its new edges.
    const handles = await page.evaluate((id) => {
      const o = document.getElementById('Form1').getBoundingClientRect();
      const box = document.querySelector(`[data-tarn-design="frame"][data-id="${id}"]`);
      return [...box.querySelectorAll('[data-tarn-design="handle"]')].map((b) => {
        const r = b.getBoundingClientRect();
        return { rect: [r.left - o.left, r.top - o.top] };
      });
    }, c.id);
    const h = 7, right = f[0] + f[2] - h, bottom = f[1] + f[3] - h;
    const midX = f[0] + (f[2] - h) / 2, midY = f[1] + (f[3] - h) / 2;
    const want = [[f[0], f[1]], [midX, f[1]], [right, f[1]], [right, midY],
                  [right, bottom], [midX, bottom], [f[0], bottom], [f[0], midY]];
    assert.strictEqual(handles.length, 8, `${c.what}: handles`);
    want.forEach((w, i) => near(handles[i].rect, w, `${c.what}: handle ${i}`));
  }
  // The lines of Button1 ran along its last rectangle.
  const lines = (await drawn(page, 'posline')).map((l) => l.rect);
  assert.strictEqual(lines.length, 4);
  near(lines[0], [0, 0], 'top line');
  near(lines[2], [0, 0], 'left line');
  near(lines[3], [Math.trunc(b[2]), 0], 'right line');
  assert.strictEqual(await run(page, 'Tarn.designEditor.setFrameRect("Nowhere", [1, 2, 3, 4])'), false);
  assert.deepStrictEqual(errors, []);
});

test('the drop-target mark and the position lines come and go', async () => {
  const { page, errors } = await open(randomUUID().replace(/-/g, ''));
  await waitLoaded(page);
  const map = await run(page, 'Tarn.designEditor.map');
  const steps = [
    ['Tarn.designEditor.target("Container1")', 'target', [map.Container1.slice(0, 4)]],
    ['Tarn.designEditor.target("Button1")', 'target', [map.Button1.slice(0, 4)]],
    ['Tarn.designEditor.removeTarget()', 'target', []],
    ['Tarn.designEditor.removeTarget()', 'target', []],
    [`Tarn.designEditor.createPosLines("Label1", ${JSON.stringify(map.Label1)})`, 'posline', 4],
    [`Tarn.designEditor.createPosLines("Button1", ${JSON.stringify(map.Button1)})`, 'posline', 4],
    ['Tarn.designEditor.removePosLines()', 'posline', 0],
  ];
  for (const [expression, kind, expected] of steps) {
    await run(page, expression);
    const boxes = await drawn(page, kind);
    if (typeof expected === 'number') assert.strictEqual(boxes.length, expected, expression);
    else {
      assert.strictEqual(boxes.length, expected.length, expression);
      expected.forEach((r, i) => near(boxes[i].rect, r, expression));
    }
  }
  assert.deepStrictEqual(errors, []);
});

test('the zoom rule hides the frames and shows them again', async () => {
  const { page, errors } = await open(randomUUID().replace(/-/g, ''));
  await waitLoaded(page);
  await run(page, 'Tarn.designEditor.select([["Button1", true]])');
  await run(page, 'Tarn.designEditor.target("Container1")');
  for (const [rule, visible] of [['none', false], ['block', true]]) {
    // The editor's third zoom script.
    await run(page, "(function () { var s = document.createElement('style'); s.textContent = " +
      `'.-tarn-frame-base { display: ${rule}; }'; document.head.appendChild(s); return true; })()`);
    for (const kind of ['frame', 'target'])
      assert.deepStrictEqual((await drawn(page, kind)).map((f) => f.visible), [visible], `${kind} with ${rule}`);
  }
  assert.deepStrictEqual(errors, []);
});

'use strict';
// Every field of every component, read from the toolbox files, holds a value
// that would run as script from any place it can land (HTML text, attribute,
// URL, CSS, JavaScript string or number); the generated application and the
// design page are loaded in headless Chromium and no marker may be set.
// Fields meant to hold code or markup are left as they are.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { launch, openPage, generateApp, toolboxClasses: classes, copyIcon } = require('./browser');

const FIXTURE = path.join(__dirname, 'fixtures', 'clicker');

// Marks `tag` as run; written without blanks so that it also works as an
// unquoted attribute value.
const mark = (tag) => `(window.__pwned=(window.__pwned||[]).concat('${tag}'))`;
// A label and a comment in script, a URL scheme, the end of a quoted
// attribute, of a style and of a script block, an element with a handler,
// the end of a JavaScript string.
const hostile = (tag) =>
  `javascript:${mark(tag)}//'"></style></script><script>${mark(tag)}</script>` +
  `<img src=x onerror=${mark(tag)}>*/-->';${mark(tag)};//"\n${mark(tag)};`;

// Fields that hold code or markup by design, and fields that name files or
// folders of the project (which the generator reads, and refuses when they
// lead nowhere).
const KEPT_TYPES = new Set(['js', 'json', 'ro', 'file', 'dir', 'hidden']);
function kept(cls, name, shadow) {
  if (KEPT_TYPES.has(shadow.type)) return true;
  if (shadow.type === 'css' && shadow.language) return true;  // HTML or JavaScript as written
  // The page's own settings for native builds and linked files; the build
  // counter is refused unless a whole number.
  if (cls._type === 'Page' && ['configxml', 'manifest', 'language', 'phoneGapBuildCounter'].includes(name)) return true;
  return false;
}

// The fields of a class that the test sets: every value with a shadow.
function fields(cls) {
  return Object.keys(cls).filter((k) => !k.startsWith('_') && k !== 'id' && cls[`_${k}`] &&
    typeof cls[`_${k}`] === 'object' && !kept(cls, k, cls[`_${k}`]));
}

function hostileValues(cls, prefix) {
  const values = {};
  for (const k of fields(cls)) values[k] = hostile(`${prefix}.${k}`);
  return values;
}

// The fixture with one component of every class on its form. `withIds`:
// hostile ids, other fields as the class has them; otherwise the reverse.
function makeProject(dir, all, withIds) {
  const project = JSON.parse(fs.readFileSync(path.join(FIXTURE, 'Clicker.project'), 'utf8'));
  copyIcon(dir);
  const page = project.children[0];
  const form = page.children[0];
  if (!withIds) {
    Object.assign(page, hostileValues(all.Page, 'Page'));
    page.firstform = 'Form1';
    Object.assign(form, hostileValues(all.Form, 'Form'));
  }
  let n = 0;
  for (const [type, cls] of Object.entries(all)) {
    if (cls._base !== 'TarnWidget') continue;
    n += 1;
    const id = withIds ? hostile(`${type}.id`) : `W${n}`;
    form.children.push({ '!type': type, children: [], id, left: 0, top: 40 * n,
      ...(withIds ? {} : hostileValues(cls, type)) });
  }
  const file = path.join(dir, withIds ? 'HostileIds.project' : 'Hostile.project');
  fs.writeFileSync(file, JSON.stringify(project, null, 2));
  return { file, widgets: n };
}

// The design page as the design view shows it: the design folder's page with
// the script bridge before the end of the body.
function designPage(folder) {
  const html = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
  const file = path.join(folder, 'design-view.html');
  fs.writeFileSync(file, html.split('</body>').join('<script src="tarn/design.js"></script>\n</body>'));
  return file;
}

async function load(context, file) {
  const { page, errors } = await openPage(context, pathToFileURL(file).href);
  // Handlers of load and ready have run, and the timers of a tick.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  const ran = await page.evaluate(() => window.__pwned);
  // The page's script ran to its last statement, so no statement of a
  // component was left unrun (and with it what a value could have put there).
  const finished = await page.evaluate(() => typeof window.TarnVersion === 'string');
  await page.close();
  return { ran, errors, finished };
}

for (const withIds of [false, true]) {
  const what = withIds ? 'hostile ids' : 'hostile values in every other field';
  test(`${what} run nowhere in the generated application and the design page`, async () => {
    const all = classes();
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrel-hostile-fields-'));
    const { file, widgets } = makeProject(dir, all, withIds);
    assert.ok(widgets > 30, `components found in the toolbox: ${widgets}`);
    const outs = [];
    const { context, close } = await launch();
    try {
      for (const args of [[], ['--design']]) {
        // Image fields name files to copy: the hostile names are missing files.
        const out = generateApp(file, args, ['Could not copy file', 'Could not find:']);
        outs.push(out);
        const page = args.length ? designPage(out) : path.join(out, 'index.html');
        const { ran, errors, finished } = await load(context, page);
        const where = args.join(' ') || 'app';
        assert.deepStrictEqual(ran, undefined, `${where}: ran as script: ${ran}`);
        assert.ok(finished, `${where}: the page's script stopped: ${errors.join('\n')}`);
        // A value that broke a script block open would show as a syntax error
        // (and hide what it held from this test). Hostile ids are no selectors,
        // so the framework's own look-ups may fail; nothing else may.
        const unexpected = errors.filter((e) => !/^Failed to load resource/.test(e) &&
          !(withIds && /^Error: Syntax error, unrecognized expression/.test(e)));
        assert.deepStrictEqual(unexpected, [], `${where}: ${errors.join('\n')}`);
      }
    } finally {
      await close();
      for (const out of outs) fs.rmSync(out, { recursive: true, force: true });
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
}

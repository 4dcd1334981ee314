'use strict';
// Each event of each component of the shipped toolbox calls the user's
// handler once, however it was attached: through the property grid's events
// row (the call the grid writes into the event property, with the handler the
// code editor then writes), by name in the code, or both; in BASIC and in
// JavaScript. One form per way of attaching holds one control of every
// component; the app is generated as Run makes it (BASIC translated by the
// real tool service), loaded in headless Chromium, and every event is fired
// the way a user or the app's code fires it.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { launch, openPage, generateApp, toolboxClasses: classes, copyIcon } = require('./browser');

const FIXTURE = path.join(__dirname, 'fixtures', 'clicker');
const WAIT_MS = 60000;  // only ends a hung run

// How each event is fired: the events one action fires, in the order they
// come, and its steps ("@" in a selector stands for the control's id; a
// `run` step gets the control's element).
const click = (selector, options) => ['click', selector, options];
const run = (fn) => ['run', fn];
const fill = (selector, text) => ['fill', selector, text];
const tab = (selector) => ['press', selector, 'Tab'];
const typed = [[['oninput'], fill('#@', 'abc')], [['onchange'], tab('#@')]];
const tapped = [[['onclick'], click('#@')]];
const played = [[['onplay', 'onpause', 'onended'], run((el) => { el.muted = true; el.play(); })]];
const ACTIONS = {
  Alert_bs5: [...tapped, [['onclose'], run((el) => bootstrap.Alert.getOrCreateInstance(el).close())]],
  Audio: played,
  Badge_bs5: tapped,
  Button: tapped,
  Button_bs5: tapped,
  Button_jqm14: tapped,
  Canvas: tapped,
  Card_bs5: tapped,
  Checkbox_bs5: [[['onchange'], click('#@')]],
  Checkbox_jqm14: [[['onchange'], click('label[for=@]')]],
  Collapsible_jqm14: [[['onexpand'], click('#@ .ui-collapsible-heading-toggle')],
    [['oncollapse'], click('#@ .ui-collapsible-heading-toggle')]],
  Container: tapped,
  FlipToggle_jqm14: [[['onchange'], click('#@_outer .ui-flipswitch')]],
  FooterBar_jqm14: [[['onclick'], click('#@_right')]],
  Grid: tapped,
  HTMLview: tapped,
  HeaderBar_jqm14: [[['onclick'], click('#@_left')]],
  IFrame: [[['onload'], run((el) => { el.srcdoc = '<p>inside</p>'; })]],
  Image: tapped,
  Image_bs5: tapped,
  Image_jqm14: tapped,
  Input_bs5: typed,
  Jumbotron_bs5: tapped,
  Label: tapped,
  Label_jqm14: tapped,
  List_jqm14: [[['onclick'], click('#@ li:nth-child(2) a')]],
  Modal_bs5: [[['onshow'], run((el) => bootstrap.Modal.getOrCreateInstance(el).show())],
    [['onclick'], click('#@_ok')],
    [['onhide'], run((el) => bootstrap.Modal.getOrCreateInstance(el).hide())]],
  NavBar_jqm14: [[['onclick'], click('#@ li:nth-child(2) a')]],
  Navbar_bs5: [[['onclick'], click('#@_items li:nth-child(2) a')]],
  Popup_jqm14: [[['onopen'], run((el) => $(el).popup('open'))], [['onclose'], click('#@_close')]],
  // Beside the bar, on the track: the click that does not reach the bar itself.
  Progress_bs5: [[['onclick'], click('#@_outer', { position: { x: 190, y: 8 } })]],
  RadioButton_jqm14: [[['onchange'], click('label[for=@_1]')]],
  Select_bs5: [[['onchange'], ['select', '#@', 'Two']]],
  Select_jqm14: [[['onchange'], ['select', '#@', 'Two']]],
  Slider_jqm14: [[['onchange'], fill('#@', '70'), tab('#@')]],
  Switch_bs5: [[['onchange'], click('#@')]],
  Table_bs5: [[['onclick'], click('#@ tbody tr:nth-child(2) td:nth-child(2)')]],
  TextBox: typed,
  TextBox_jqm14: typed,
  Textarea_bs5: typed,
  Textarea_jqm14: typed,
  Video: played,
};
// Values a control needs to have something to click or play.
const VALUES = {
  HeaderBar_jqm14: { leftButtonName: 'Back' },
  FooterBar_jqm14: { rightButtonName: 'Next' },
  Image: { src: 'icon.png' }, Image_bs5: { src: 'icon.png' }, Image_jqm14: { src: 'icon.png' },
  Audio: { src: 'tone.wav' }, Video: { src: 'tone.wav' },
  TextBox_jqm14: { inputType: 'search' },  // an input jQuery Mobile would replace
};
// What the app's start calls: the first form's onshow, and the events the
// framework fires as it sets the page up (a collapsed block's collapse, the
// load of each frame, which jQuery Mobile moves into its page).
const START = [['Collapsible_jqm14', 'oncollapse'], ['IFrame', 'onload']];

// The ways a handler is attached. `row`: the event property holds the call
// the events row writes (separator "_" for BASIC, "." for JavaScript);
// `custom`: it holds code of its own, which runs before the handler.
// `code`: the handler by name (`{id}_{event}`), or, in JavaScript, the
// control's own property as the code editor writes it (`{id}.{event}=function`).
const WAYS = [
  { tag: 'br', language: 'BASIC', property: 'row', code: 'name' },  // the row's handler is by name
  { tag: 'bn', language: 'BASIC', property: '', code: 'name' },
  { tag: 'jr', language: 'JavaScript', property: 'row', code: 'own' },
  { tag: 'jn', language: 'JavaScript', property: '', code: 'name' },
  { tag: 'jb', language: 'JavaScript', property: 'row', code: 'name' },
  { tag: 'jo', language: 'JavaScript', property: '', code: 'own' },
  { tag: 'jc', language: 'JavaScript', property: 'custom', code: 'name' },
];

const eventsOf = (cls) => Object.keys(cls).filter((k) => !k.startsWith('_') && cls[`_${k}`] && cls[`_${k}`].type === 'js');

// What one firing of `event` of `id` must call, in order.
const callsOf = (way, id, event) =>
  way.property === 'custom' ? [`${id}.${event} (property)`, `${id}.${event}`] : [`${id}.${event}`];

function handler(way, id, event) {
  const key = JSON.stringify(`${id}.${event}`);
  if (way.language === 'BASIC') return `Function ${id}_${event}()\n  countCall ${key}\nEnd Function\n`;
  if (way.code === 'own') return `${id}.${event}=function(){\n  countCall(${key});\n}\n`;
  return `function ${id}_${event}() {\n  countCall(${key});\n}\n`;
}

function attach(way, object, event) {
  let script = handler(way, object.id, event);
  if (way.property === 'row') object[event] = `${object.id}${way.language === 'JavaScript' ? '.' : '_'}${event}()`;
  if (way.property === 'custom') object[event] = `countCall(${JSON.stringify(`${object.id}.${event}`)}, 'property')`;
  return script;
}

function silentWav() {
  const samples = 2000;
  const b = Buffer.alloc(44 + samples, 0x80);
  b.write('RIFF', 0); b.writeUInt32LE(36 + samples, 4); b.write('WAVEfmt ', 8);
  b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22);
  b.writeUInt32LE(8000, 24); b.writeUInt32LE(8000, 28); b.writeUInt16LE(1, 32); b.writeUInt16LE(8, 34);
  b.write('data', 36); b.writeUInt32LE(samples, 40);
  return b;
}

function makeProject(dir, all, widgets) {
  const project = JSON.parse(fs.readFileSync(path.join(FIXTURE, 'Clicker.project'), 'utf8'));
  copyIcon(dir);
  fs.writeFileSync(path.join(dir, 'tone.wav'), silentWav());
  const page = project.children[0];
  page.children = [];
  for (const way of WAYS) {
    const form = { '!type': 'Form', children: [], id: `${way.tag}_Form`, language: way.language,
      width: 1000, height: 140 * widgets.length + 200 };
    let script = attach(way, form, 'onshow');
    widgets.forEach((type, n) => {
      const object = { '!type': type, children: [], id: `${way.tag}_${type}`, left: 10, top: 140 * n + 10,
        ...(VALUES[type] || {}) };
      const cls = all[type];
      if (typeof cls.height === 'number' && cls.height > 120) object.height = 120;
      for (const event of eventsOf(cls)) script += attach(way, object, event);
      form.children.push(object);
    });
    form.script = script;
    page.children.push(form);
  }
  page.firstform = page.children[0].id;
  const file = path.join(dir, 'Events.project');
  fs.writeFileSync(file, JSON.stringify(project, null, 2));
  return file;
}

async function step(page, id, [kind, a, b]) {
  const at = (s) => s.split('@').join(id);
  switch (kind) {
    case 'click': return page.click(at(a), { timeout: WAIT_MS, ...(b || {}) });
    case 'fill': return page.fill(at(a), b, { timeout: WAIT_MS });
    case 'press': return page.press(at(a), b, { timeout: WAIT_MS });
    case 'select': return page.selectOption(at(a), b, { timeout: WAIT_MS });
    case 'run': return page.evaluate(`(${a})(document.getElementById(${JSON.stringify(id)}))`);
    default: throw new Error(`unknown step ${kind}`);
  }
}

// Waits until the page has made `count` calls (or gives up, and the
// comparison shows what is missing), then for what the same events could
// still call: the tasks and a frame already queued.
async function settle(page, count) {
  await page.waitForFunction((n) => window.__calls.length >= n, count, { timeout: WAIT_MS }).catch(() => {});
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  return page.evaluate(() => window.__calls.slice());
}

test('the table fires every event of every component', () => {
  const all = classes();
  for (const [type, cls] of Object.entries(all)) {
    if (cls._base !== 'TarnWidget' || !eventsOf(cls).length) continue;
    const fired = (ACTIONS[type] || []).flatMap(([events]) => events).sort();
    assert.deepStrictEqual(fired, eventsOf(cls).sort(), type);
  }
  assert.deepStrictEqual(eventsOf(all.Form), ['onshow']);
});

test('every handler runs once per event, however it was attached, in BASIC and JavaScript', async () => {
  const all = classes();
  const widgets = Object.keys(ACTIONS);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrel-events-once-'));
  const out = generateApp(makeProject(dir, all, widgets));
  const { context, close } = await launch();
  const wrong = [];
  try {
    await context.addInitScript(() => {
      window.__calls = [];
      window.countCall = (key, how) => { window.__calls.push(how ? `${key} (${how})` : key); };
    });
    const { page, errors } = await openPage(context, pathToFileURL(path.join(out, 'index.html')).href);
    let expected = [];
    let seen = [];
    const check = async (what, calls, inAnyOrder) => {
      expected = expected.concat(calls);
      const got = await settle(page, expected.length);
      const fresh = got.slice(seen.length);
      const wanted = expected.slice(seen.length);
      if (inAnyOrder) { fresh.sort(); wanted.sort(); }
      if (JSON.stringify(fresh) !== JSON.stringify(wanted))
        wrong.push(`${what}: called ${JSON.stringify(fresh)}, expected ${JSON.stringify(wanted)}`);
      seen = got;
      expected = got.slice();  // the next case starts from what was called
    };
    for (const [n, way] of WAYS.entries()) {
      const form = `${way.tag}_Form`;
      if (n) {
        await page.evaluate((f) => ChangeForm(f), form).catch((err) => wrong.push(`${form} shown: ${err.message}`));
        await check(`${form} shown`, callsOf(way, form, 'onshow'));
      } else {
        const started = WAYS.flatMap((w) => START.flatMap(([type, e]) => callsOf(w, `${w.tag}_${type}`, e)));
        await check('the start', [...callsOf(way, form, 'onshow'), ...started], true);
      }
      for (const type of widgets) {
        const id = `${way.tag}_${type}`;
        for (const [events, ...steps] of ACTIONS[type]) {
          try {
            for (const s of steps) await step(page, id, s);
            await check(`${id} ${events.join(' ')}`, events.flatMap((e) => callsOf(way, id, e)));
          } catch (err) {
            wrong.push(`${id} ${events.join(' ')}: ${String(err.message || err).split('\n')[0]}`);
            seen = expected = await page.evaluate(() => window.__calls.slice());
          }
        }
      }
    }
    assert.deepStrictEqual(wrong, []);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    fs.rmSync(out, { recursive: true, force: true });
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

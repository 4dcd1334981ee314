'use strict';
// The code editors' completion after an id against the generated app: a
// project with one of every shipped component is generated, and every member
// offered after a form's or widget's id must exist on that object in
// headless Chromium; the members the samples use after an id are offered.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { launch, openPage, generateApp } = require('./browser');

const BUILD = process.env.KESTREL_BUILD_DIR || path.resolve(__dirname, '..', '..', 'build');
const DRIVER = path.join(BUILD, 'tests', 'browser', 'kestrel_completion_app');
const SAMPLES = path.resolve(__dirname, '..', '..', 'data', 'samples');

function completion(args) {
  const r = spawnSync(DRIVER, args, { encoding: 'utf8', env: process.env, maxBuffer: 64 << 20 });
  assert.strictEqual(r.status, 0, `completion driver failed (${r.status}): ${r.stderr}`);
  return JSON.parse(r.stdout).objects;
}

// Names of the model that code never reaches.
const INTERNAL = ['cached_js', 'cached_js_script_hash', 'script', 'expanded_pmp', 'children'];

test('every member offered after an id exists at run time, for every shipped component', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrel-completion-'));
  try {
    const objects = completion(['--every-component', folder]);
    assert.ok(objects.length > 30, `only ${objects.length} objects`);
    for (const o of objects) {
      assert.ok(o.members.length > 0, `${o.type} offers nothing`);
      // Grid and List list their cells and entries under the name the page's elements use.
      const internal = INTERNAL.filter((n) => o.members.includes(n) && !(n === 'children' && ['Grid', 'List_jqm14'].includes(o.type)));
      assert.deepStrictEqual(internal, [], `${o.type} offers internal names`);
    }
    const out = generateApp(path.join(folder, 'Every.project'));
    const { context, close } = await launch();
    try {
      const { page } = await openPage(context, pathToFileURL(path.join(out, 'index.html')).href);
      await page.waitForFunction(() => typeof TarnCurrentForm !== 'undefined' && TarnCurrentForm, null,
                                 { timeout: 60000 });
      const missing = await page.evaluate((list) => {
        const out = [];
        for (const o of list) {
          // What code means by the id: the global of that name, the element.
          const named = window[o.id];
          const target = named instanceof Element ? named : document.getElementById(o.id);
          if (!target) {
            out.push(`${o.type}: no element ${o.id}`);
            continue;
          }
          for (const m of o.members) {
            let ok = m in target;
            try {
              void target[m];
            } catch (e) {
              ok = false;
            }
            if (!ok) out.push(`${o.type}.${m}`);
          }
        }
        return out;
      }, objects);
      assert.deepStrictEqual(missing, [], 'offered but absent at run time');
    } finally {
      await close();
      fs.rmSync(out, { recursive: true, force: true });
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

function sampleProjects(dir) {
  const found = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) found.push(...sampleProjects(p));
    else if (e.name.endsWith('.project')) found.push(p);
  }
  return found;
}

test('the members the samples use after an id are offered', () => {
  const projects = sampleProjects(SAMPLES);
  assert.ok(projects.length > 0);
  let uses = 0;
  const notOffered = [];
  for (const project of projects) {
    const objects = completion([project]);
    const byId = new Map(objects.map((o) => [o.id, o]));
    for (const o of objects) {
      for (const m of o.script.matchAll(/\b([A-Za-z_]\w*)\.([A-Za-z_]\w*)/g)) {
        const target = byId.get(m[1]);
        if (!target) continue;
        ++uses;
        if (!target.members.includes(m[2])) notOffered.push(`${path.basename(project)}: ${m[1]}.${m[2]} (${target.type})`);
      }
    }
  }
  assert.ok(uses > 10, `only ${uses} uses found`);
  assert.deepStrictEqual(notOffered, []);
});

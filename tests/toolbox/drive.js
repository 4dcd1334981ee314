// Drives generated applications in Debian's headless Chromium for the toolbox
// tests: node drive.js JOBS.json writes one JSON line of results.
//
// A job opens `url`, runs its `steps` and then waits for the console line
// "hit <handler>" that the application's BASIC handler writes. The result
// counts the hits and lists every console error and uncaught page error.
// A job with `screenshot` saves a full-page picture instead of waiting.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require(path.join(__dirname, '..', 'browser', 'node_modules', 'playwright-core'));

const HIT_WAIT_MS = 60000;  // only ends a hung run: a loaded machine is slow
const SETTLE_MS = 400;  // a second call of the handler would come by then
const STEP_MS = 60000;

async function step(page, s) {
  const [kind, a, b] = s;
  switch (kind) {
    case 'click': return page.click(a, { timeout: STEP_MS });
    case 'fill': return page.fill(a, b, { timeout: STEP_MS });
    case 'press': return page.press(a, b, { timeout: STEP_MS });
    case 'select': return page.selectOption(a, b, { timeout: STEP_MS });
    case 'eval': return page.evaluate(a);
    case 'wait': return page.waitForSelector(a, { state: 'visible', timeout: STEP_MS });
    default: throw new Error('unknown step ' + kind);
  }
}

async function runJob(context, job) {
  const page = await context.newPage();
  if (job.viewport) await page.setViewportSize(job.viewport);
  const errors = [];
  let hits = 0;
  page.on('console', (msg) => {
    if (msg.type() === 'error') errors.push(msg.text());
    else if (job.handler && msg.text() === 'hit ' + job.handler) hits++;
  });
  page.on('pageerror', (err) => errors.push(String(err)));
  page.on('requestfailed', (req) => errors.push('request failed: ' + req.url()));
  const result = { name: job.name, hits: 0, errors, failure: '' };
  try {
    await page.goto(job.url, { waitUntil: 'load' });
    await page.waitForLoadState('networkidle');
    for (const s of job.steps || []) await step(page, s);
    if (job.screenshot) {
      await page.waitForTimeout(SETTLE_MS);
      await page.screenshot({ path: job.screenshot, fullPage: true });
    } else if (job.handler) {
      const until = Date.now() + HIT_WAIT_MS;
      while (hits === 0 && Date.now() < until) await page.waitForTimeout(50);
      await page.waitForTimeout(SETTLE_MS);
    }
  } catch (err) {
    result.failure = String(err.message || err).split('\n')[0];
  }
  result.hits = hits;
  await page.close();
  return result;
}

async function main() {
  const jobs = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrel-toolbox-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.KESTREL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
           '--allow-file-access-from-files', '--autoplay-policy=no-user-gesture-required'],
  });
  // Nothing leaves this machine: only file addresses load.
  await context.route(/^(?!file:|data:|about:)/, (route) => route.abort());
  const results = [];
  try {
    for (const job of jobs) results.push(await runJob(context, job));
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.stdout.write(JSON.stringify(results) + '\n');
}

main().catch((err) => { console.error(err); process.exit(1); });

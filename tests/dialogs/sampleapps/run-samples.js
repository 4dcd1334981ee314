// Runs generated sample applications in Debian's headless Chromium:
//   node run-samples.js JOBS.json
// Each job's folder is served on 127.0.0.1; the job opens its index.html,
// runs its steps, reads its expectations and saves a screenshot. One JSON
// line of results goes to standard output: per job the console errors,
// page errors, requests that would have left this machine, the texts of
// message boxes and the text found for each expectation.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require(path.join(__dirname, '..', '..', 'browser', 'node_modules', 'playwright-core'));

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
                '.png': 'image/png', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };

function serve(root) {
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.resolve(root, '.' + rel);
    if (!file.startsWith(path.resolve(root) + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Only ends a hung run: a loaded machine is slow.
const WAIT_MS = 60000;

async function step(page, s) {
  const [kind, a, b] = s;
  switch (kind) {
    case 'click': return page.click(a, { timeout: WAIT_MS });
    case 'fill': return page.fill(a, b, { timeout: WAIT_MS });
    case 'eval': return page.evaluate(a);
    case 'drag': {
      const box = await page.locator(a).boundingBox();
      const [x1, y1, x2, y2] = b.split(',').map(Number);
      await page.mouse.move(box.x + x1, box.y + y1);
      await page.mouse.down();
      for (let i = 1; i <= 10; i++) await page.mouse.move(box.x + x1 + (x2 - x1) * i / 10, box.y + y1 + (y2 - y1) * i / 10);
      return page.mouse.up();
    }
    default: throw new Error('unknown step ' + kind);
  }
}

async function runJob(context, job) {
  const server = await serve(job.root);
  const origin = 'http://127.0.0.1:' + server.address().port;
  const page = await context.newPage();
  await page.setViewportSize({ width: 400, height: 640 });
  const result = { name: job.name, errors: [], outside: [], dialogs: [], found: [], failure: '' };
  page.on('console', (msg) => { if (msg.type() === 'error') result.errors.push(msg.text()); });
  page.on('pageerror', (err) => result.errors.push(String(err)));
  page.on('dialog', (d) => { result.dialogs.push(d.message()); d.accept(); });
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(origin + '/') || url.startsWith('data:')) return route.continue();
    result.outside.push(url);
    return route.abort();
  });
  try {
    await page.goto(origin + '/index.html', { waitUntil: 'load' });
    await page.waitForLoadState('networkidle');
    for (const s of job.steps) await step(page, s);
    // Each expected text is waited for (the steps' handlers may still be at
    // work); what is there at the end of the wait is reported as found.
    for (const [where, want] of job.expect) {
      const read = async () => (where.startsWith('js:') ? String(await page.evaluate(where.slice(3)))
        : await page.locator(where).textContent({ timeout: WAIT_MS }));
      const until = Date.now() + WAIT_MS;
      let found = await read();
      while (!String(found).includes(want) && Date.now() < until) {
        await page.waitForTimeout(50);
        found = await read();
      }
      result.found.push(found);
    }
    await page.screenshot({ path: job.screenshot, fullPage: true });
  } catch (err) {
    result.failure = String(err.message || err).split('\n')[0];
  }
  await page.close();
  server.close();
  return result;
}

async function main() {
  const jobs = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrel-samples-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.KESTREL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--disable-quic'],
  });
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

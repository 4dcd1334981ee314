'use strict';
// Opens the address in headless Chromium and reports each load with the
// page's text ("load 1 <text>", ...). Standard input "exit" ends it. Driven
// by the desktop-run tests and the edit-to-browser benchmark.
const readline = require('node:readline');
const path = require('node:path');
const { launch } = require(path.join(__dirname, '..', '..', 'browser', 'browser.js'));

(async () => {
  const { context, close } = await launch();
  const page = await context.newPage();
  let loads = 0;
  page.on('load', async () => {
    const n = ++loads;
    try {
      const text = await page.evaluate(() => document.body.textContent.replace(/\s+/g, ' ').trim());
      console.log(`load ${n} ${text}`);
    } catch (err) {
      console.log(`load ${n} `);
    }
  });
  await page.goto(process.argv[2], { waitUntil: 'load' });
  for await (const line of readline.createInterface({ input: process.stdin })) {
    if (line === 'exit') break;
  }
  await close();
})().catch((err) => {
  console.log(`error ${err.message}`);
  process.exit(1);
});

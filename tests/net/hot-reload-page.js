'use strict';
// Opens one page in headless Chromium and reports each load on standard
// output ("load 1", "load 2", ...). Standard input: "close" closes the tab,
// "exit" ends. Driven by the hot-reload test.
const readline = require('node:readline');
const { launch } = require('../browser/browser.js');

(async () => {
  const { context, close } = await launch();
  const page = await context.newPage();
  let loads = 0;
  page.on('load', () => console.log(`load ${++loads}`));
  await page.goto(process.argv[2], { waitUntil: 'load' });
  for await (const line of readline.createInterface({ input: process.stdin })) {
    if (line === 'close') {
      await page.close();
      console.log('closed');
    } else if (line === 'exit') {
      break;
    }
  }
  await close();
})().catch((err) => {
  console.log(`error ${err.message}`);
  process.exit(1);
});

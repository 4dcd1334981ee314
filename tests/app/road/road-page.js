'use strict';
// A headless Chromium page driven line by line on standard input:
//   goto <url> | click <selector> | fill <selector> <text> | text <selector> |
//   attr <selector> <name> | exit
// Each command answers one line "ok <json>" or "fail <message>"; each load
// prints "load <n>", each dialog "dialog <message>" and each console error or
// page error "console-error <text>".
const readline = require('node:readline');
const path = require('node:path');
const { launch } = require(path.join(__dirname, '..', '..', 'browser', 'browser.js'));

(async () => {
  const { context, close } = await launch();
  const page = await context.newPage();
  let loads = 0;
  page.on('load', () => console.log(`load ${++loads}`));
  page.on('console', (msg) => {
    // The browser's own request for a site icon is none of the page's doing.
    if (msg.type() === 'error' && !/\/favicon\.ico$/.test(msg.location().url || '')) console.log(`console-error ${msg.text()} (${msg.location().url || ''})`);
  });
  page.on('pageerror', (err) => console.log(`console-error ${String(err)}`));
  page.on('dialog', async (d) => {
    console.log(`dialog ${d.message().replace(/\s+/g, ' ')}`);
    await d.accept();
  });
  for await (const line of readline.createInterface({ input: process.stdin })) {
    const [cmd, sel, ...rest] = line.split(' ');
    try {
      if (cmd === 'exit') break;
      if (cmd === 'goto') await page.goto(sel, { waitUntil: 'load' });
      else if (cmd === 'click') await page.click(sel, { timeout: 20000 });
      else if (cmd === 'fill') await page.fill(sel, rest.join(' '), { timeout: 20000 });
      if (cmd === 'text') {
        const text = await page.textContent(sel, { timeout: 20000 });
        console.log(`ok ${JSON.stringify((text || '').replace(/\s+/g, ' ').trim())}`);
      } else if (cmd === 'attr') {
        console.log(`ok ${JSON.stringify(await page.getAttribute(sel, rest[0], { timeout: 20000 }))}`);
      } else {
        console.log('ok null');
      }
    } catch (err) {
      console.log(`fail ${String(err.message).split('\n')[0]}`);
    }
  }
  await close();
})().catch((err) => {
  console.log(`fail ${err.message}`);
  process.exit(1);
});

// The tool service's Markdown operation: every extension the assistant's
// answers use, and what an answer may not bring into the transcript.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("path");
const { OPERATIONS } = require(path.join(__dirname, "..", "..", "..", "data", "node", "toolops.js"));
const render = (text) => OPERATIONS.markdown.run({ text }).html;

test("the extensions render", () => {
  const cases = [
    ["| a | b |\n|---|---|\n| 1 | 2 |", "<td>1</td>"],
    ["```vb\nDim a < 1\n```", '<pre><code class="language-vb">Dim a &lt; 1\n</code></pre>'],
    ["Text[^1]\n\n[^1]: The note", '<li id="fn1" class="footnote-item"><p>The note'],
    ["Term\n: The definition", "<dl>\n<dt>Term</dt>\n<dd>The definition</dd>\n</dl>"],
    ["*[CSS]: Cascading Style Sheets\n\nUse CSS", '<abbr title="Cascading Style Sheets">CSS</abbr>'],
    ["# Title {#top .big}", '<h1 id="top" class="big">Title</h1>'],
  ];
  for (const [md, html] of cases) assert.ok(render(md).includes(html), `${md}\n=> ${render(md)}`);
});

test("raw HTML, script links, event attributes and images stay out", () => {
  const html = render(
    '<script>alert(1)</script>\n\n<img src=x onerror=alert(1)>\n\n[a](javascript:alert(1)) [b](JAVASCRIPT:x) [c](vbscript:x)\n\n' +
      "Para {onclick=alert(1) style=x}\n\n![remote](https://img.test/p.png) ![proto](//img.test/q.png)\n\n" +
      "![hosts](/etc/hosts) ![near](icon.png) ![up](../../x.png)"
  );
  for (const bad of ["<script", "<img", "onclick", "style=", "href=\"javascript", "href=\"vbscript", "img.test", "/etc/hosts", "icon.png", "x.png"])
    assert.ok(!html.toLowerCase().includes(bad.toLowerCase()), `${bad} in ${html}`);
  assert.ok(html.includes("&lt;script&gt;alert(1)&lt;/script&gt;"));
  for (const alt of ["remote", "proto", "hosts", "near", "up"]) assert.ok(html.includes(alt), `${alt} in ${html}`);
});

test("an empty or absent text is empty", () => {
  assert.strictEqual(render(""), "");
  assert.strictEqual(OPERATIONS.markdown.run({}).html, "");
});

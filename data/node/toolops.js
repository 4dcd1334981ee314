// The tool service's operations: each takes the decoded request fields and
// answers the value sent back as JSON. A tool that throws answers an error in
// the operation's own answer shape.
"use strict";

const crypto = require("crypto");
const { translate, projectNames, LANGUAGE_VERSION } = require("./basic/translator");

let jshint, eslint, prettier, terser, obfuscator, browserGlobals;
// Loaded on first use, so the port is announced without waiting for them.
const lazy = {
  jshint: () => (jshint = jshint || require("jshint").JSHINT),
  eslint: () => (eslint = eslint || require("eslint")),
  prettier: () => (prettier = prettier || require("prettier")),
  terser: () => (terser = terser || require("terser")),
  obfuscator: () => (obfuscator = obfuscator || require("javascript-obfuscator")),
  globals: () => (browserGlobals = browserGlobals || require("globals").browser),
  markdown: () => (markdown = markdown || makeMarkdown()),
};

// Markdown with tables, fenced code, footnotes, definition lists,
// abbreviations and attribute lists. Raw HTML is shown as text, links to
// script and other unsafe schemes are dropped (markdown-it's own check),
// attribute lists may set only id and class, and an image is shown as its
// alternative text so that a reply cannot make the viewer fetch anything,
// from the network or from this machine's disk.
let markdown;
function makeMarkdown() {
  const md = require("markdown-it")({ html: false, linkify: false, typographer: false })
    .use(require("markdown-it-footnote"))
    .use(require("markdown-it-deflist"))
    .use(require("markdown-it-abbr"))
    .use(require("markdown-it-attrs"), { allowedAttributes: ["id", "class"] });
  md.renderer.rules.image = (tokens, idx) => md.utils.escapeHtml(tokens[idx].content);
  return md;
}

function runMarkdown(input) {
  return { html: lazy.markdown().render(String(input.text || "")) };
}

function parseJson(text, fallback) {
  if (text === undefined || text === null || text === "") return fallback;
  return JSON.parse(text);
}
function nameList(text) {
  const v = parseJson(text, []);
  return Array.isArray(v) ? v.filter((n) => typeof n === "string") : [];
}
function message(e) {
  return String(e && e.message ? e.message : e);
}

// The name tables of the last projects translated, by the MD5 of their
// lists: a request naming one ("names") need not send the lists again.
const PROJECTS_KEPT = 4;
const projects = new Map();
function namesKey(input) {
  return crypto.createHash("md5").update(`${input.functions || ""}\n${input.arrays || ""}\n${input.variables || ""}`).digest("hex");
}
function projectOf(input) {
  const sent = input.functions !== undefined || input.arrays !== undefined || input.variables !== undefined;
  if (!sent) {
    const kept = projects.get(input.names);
    if (kept) { projects.delete(input.names); projects.set(input.names, kept); }
    return kept;
  }
  const made = projectNames(nameList(input.functions), nameList(input.arrays), nameList(input.variables));
  const key = namesKey(input);
  projects.delete(key);
  projects.set(key, made);
  while (projects.size > PROJECTS_KEPT) projects.delete(projects.keys().next().value);
  return made;
}

// A module of more text than this is refused: no real one comes near it
// (a 200,000-line module is about 8 MB), and translating more would hold
// the service for minutes and gigabytes.
const MAX_TRANSLATE_CHARS = 16 * 1024 * 1024;
// Requests above this size are decoded and translated in a worker thread,
// so that a small translation never waits behind them (tarnserve.js).
const LARGE_TRANSLATE_CHARS = 256 * 1024;

// The translator's options for a request: the project's name tables (kept
// by key) and the fragment flag. Answers { options } or { answer } when the
// request is answered without translating (never throws).
function translateRequest(input) {
  const code = typeof input.code === "string" ? input.code : "";
  if (code.length > MAX_TRANSLATE_CHARS) {
    const mb = (n) => (n / (1024 * 1024)).toFixed(1);
    return { answer: { error: [`The module is too large to translate: ${mb(code.length)} MB of text, at most ${mb(MAX_TRANSLATE_CHARS)} MB`], output: "", version: LANGUAGE_VERSION } };
  }
  try {
    const options = { fragment: input.fragment === "true" || input.fragment === "1" };
    if (input.names !== undefined) {
      options.project = projectOf(input);
      if (!options.project) return { answer: { error: false, output: "", unknownNames: true, version: LANGUAGE_VERSION } };
    } else {
      options.project = projectNames(nameList(input.functions), nameList(input.arrays), nameList(input.variables));
    }
    return { code, options };
  } catch (e) {
    return { answer: { error: [`Internal translator error: ${message(e)}`], output: "", version: LANGUAGE_VERSION } };
  }
}

// Translates a prepared request; a fault of the translator is its answer.
function translatePrepared(code, options) {
  try {
    return translate(code, options);
  } catch (e) {
    return { error: [`Internal translator error: ${message(e)}`], output: "", version: LANGUAGE_VERSION };
  }
}

function runTranslate(input) {
  const r = translateRequest(input);
  return r.answer || translatePrepared(r.code, r.options);
}

// A translation whose request names formatter options ("format") comes back
// formatted with them, as the client would format it, and says so
// (formatted: true, or false when the formatter failed and the output is as
// translated). An output holding "<script>" elements stays as it is.
async function runTranslateFormatted(input) {
  const answer = runTranslate(input);
  const errors = answer.error && (!Array.isArray(answer.error) || answer.error.length);
  if (input.format === undefined || errors || answer.unknownNames || typeof answer.output !== "string" ||
      answer.output.includes("<script>"))
    return answer;
  const formatted = await runPrettier({ code: answer.output, options: input.format });
  answer.formatted = !formatted.error;
  if (answer.formatted) answer.output = formatted.code;
  return answer;
}

function runLint(input) {
  try {
    const config = parseJson(input.config, {});
    const globals = {};
    for (const g of nameList(input.globals)) globals[g] = false;
    const JSHINT = lazy.jshint();
    JSHINT(input.code || "", config && typeof config === "object" ? config : {}, globals);
    const errors = JSHINT.errors.map((e) => e && { code: e.code, reason: e.reason, line: e.line, character: e.character, evidence: e.evidence });
    return { errors };
  } catch (e) {
    return { errors: [{ code: "E000", reason: `Lint failed: ${message(e)}` }] };
  }
}

// ESLint with its built-in rules and the rules of the request only: the
// Linter class never looks for configuration files or plugins.
function runEslint(input) {
  const filename = typeof input.filename === "string" && input.filename ? input.filename : "<text>";
  try {
    const override = input.config && typeof input.config === "object" ? input.config.overrideConfig : null;
    const rules = override && typeof override.rules === "object" && override.rules ? override.rules : {};
    const { Linter } = lazy.eslint();
    const linter = new Linter({ configType: "flat" });
    const messages = linter.verify(String(input.code || ""), [{
      files: ["**/*.js"],
      languageOptions: { ecmaVersion: "latest", sourceType: "script", globals: lazy.globals() },
      rules,
    }], "code.js");
    return formatReport(filename, messages);
  } catch (e) {
    return `${filename}\n  ESLint: ${message(e)}\n`;
  }
}

function formatReport(filename, messages) {
  if (!messages.length) return "";
  let errors = 0, warnings = 0;
  const lines = messages.map((m) => {
    const kind = m.severity === 2 ? "error" : "warning";
    if (m.severity === 2) errors++; else warnings++;
    return `  ${m.line}:${m.column}  ${kind}  ${m.message}${m.ruleId ? "  " + m.ruleId : ""}`;
  });
  const n = errors + warnings;
  return `${filename}\n${lines.join("\n")}\n\n\u2716 ${n} problem${n === 1 ? "" : "s"} (${errors} error${errors === 1 ? "" : "s"}, ${warnings} warning${warnings === 1 ? "" : "s"})\n`;
}

// Plain formatting options only: no plugins, no parser but the built-in ones.
const PRETTIER_OPTIONS = new Set(["printWidth", "tabWidth", "useTabs", "semi", "singleQuote", "jsxSingleQuote",
  "quoteProps", "trailingComma", "bracketSpacing", "objectWrap", "bracketSameLine", "arrowParens", "proseWrap",
  "htmlWhitespaceSensitivity", "endOfLine", "embeddedLanguageFormatting", "singleAttributePerLine",
  "experimentalTernaries", "experimentalOperatorPosition"]);
const PRETTIER_PARSERS = new Set(["babel", "espree", "acorn", "meriyah", "babel-flow", "typescript", "babel-ts",
  "flow", "json", "json5", "jsonc", "css", "scss", "less", "html", "markdown", "yaml"]);

function prettierOptions(raw) {
  const options = { parser: "babel" };
  if (raw && typeof raw === "object" && !Array.isArray(raw)) {
    for (const [k, v] of Object.entries(raw)) {
      if (PRETTIER_OPTIONS.has(k) && ["string", "number", "boolean"].includes(typeof v)) options[k] = v;
      else if (k === "parser" && PRETTIER_PARSERS.has(v)) options.parser = v;
    }
  }
  return options;
}

async function runPrettier(input) {
  try {
    const options = prettierOptions(parseJson(input.options, null));
    const code = await lazy.prettier().format(String(input.code || ""), options);
    return { code, error: false };
  } catch (e) {
    return { error: { name: (e && e.name) || "Error", message: message(e) } };
  }
}

// The "jsmin" operation keeps its name and answer; it only strips space and
// comments (licence comments stay), so code that does not parse fails.
async function runJsmin(input) {
  const r = await lazy.terser().minify(String(input.code || ""), { compress: false, mangle: false });
  return r.code || "";
}

// Options the pinned obfuscator spells differently from older settings texts.
function obfuscatorOptions(raw) {
  const o = { ...(raw && typeof raw === "object" && !Array.isArray(raw) ? raw : {}) };
  const rename = { rotateStringArray: "stringArrayRotate", shuffleStringArray: "stringArrayShuffle" };
  for (const [old, now] of Object.entries(rename)) {
    if (old in o) {
      if (!(now in o)) o[now] = o[old];
      delete o[old];
    }
  }
  if ("mangle" in o) {
    if (o.mangle === true && !("identifierNamesGenerator" in o)) o.identifierNamesGenerator = "mangled";
    delete o.mangle;
  }
  if (typeof o.stringArrayEncoding === "string") o.stringArrayEncoding = [o.stringArrayEncoding];
  return o;
}

function runObfuscator(input) {
  const options = obfuscatorOptions(parseJson(input.obfuscatorSettings, {}));
  return lazy.obfuscator().obfuscate(String(input.code || ""), options).getObfuscatedCode();
}

const OPERATIONS = {
  translate: { run: runTranslate },
  lint: { run: runLint },
  eslint: { json: true, run: runEslint },
  prettier: { run: runPrettier },
  jsmin: { run: runJsmin },
  "javascript-obfuscator": { run: runObfuscator },
  markdown: { run: runMarkdown },
};

module.exports = { OPERATIONS, runTranslateFormatted, obfuscatorOptions, prettierOptions, MAX_TRANSLATE_CHARS, LARGE_TRANSLATE_CHARS, LANGUAGE_VERSION };

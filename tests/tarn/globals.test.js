// The word list as globals, and the words that behave without a browser.
const test = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const { Tarn } = require('./support/runtime');

// Functions and constants of the language's word list (operators, the
// browser's own objects and serverStorage left out).
const WORDS = `Abs Ajax AppBuildStamp AppLegalCopyright AppTitle AppVersion Asc Atn BuildCounter CBool CByte CCur
CDate CDbl ChangeForm Chr CInt CLng ClearTimeout ClearInterval Cos CSng CStr DateAdd DateDiff DatePart DateSerial
DateValue Day Eval Exp Filter Fix Format FormatCurrency FormatDateTime FormatNumber FormatPercent GetJSON GetLocale
GetRef GetURLParameter Hex Hour Imp IndexOf InputBox InStr InStrRev Int IsArray IsDate IsEmpty IsNull IsNumeric
IsObject Join LBound LCase Left LeftB Len LenB Log Log10 LTrim Mid MidB Minute Month MonthName MsgBox Now
TarnVersion TarnCurrentForm Oct Push ReadFile Replace RGB Right RightB Rnd Round RTrim Second SetTimeout
SetInterval Sgn Sin Sort Space Speak Splice Split SQLImport SQLExport SqlOpenDatabase SQLDump Sqr StrComp
StrReverse SysInfo Tan Time TimeSerial TimeValue Trim TypeName UBound UCase VarType Weekday ANDb ORb XORb NOTb
True False WeekdayName Year TristateFalse TristateTrue TristateUseDefault vbAbort vbAbortRetryIgnore
vbApplicationModal vbArray vbBinaryCompare vbBoolean vbByte vbCancel vbCR vbCritical vbCRLF vbCurrency
vbDataObject vbDate vbDecimal vbDefaultButton1 vbDefaultButton2 vbDefaultButton3 vbDefaultButton4 vbDouble
vbEmpty vbError vbExclamation vbFalse vbFIRSTFOURDAYS vbFIRSTFULLWEEK vbFirstJan1 vbFriday vbGeneralDate
vbIgnore vbInformation vbInteger vbLF vbLong vbLongDate vbLongTime vbMonday vbNo vbNull vbNullString vbObject
vbOK vbOKCancel vbOKOnly vbQuestion vbRetry vbRetryCancel vbSaturday vbShortDate vbShortTime vbSingle vbString
vbSunday vbSystemModel vbTab vbTextCompare vbYYYYMMDD vbDDdotMMdotYY vbDDdotMMdotYYYY vbYYslashMMslashDD
vbDDslashMMslashYY vbYYYYhyphenMMhyphenDD vbThursday vbTrue vbTuesday vbUseDefault vbUseSystem
vbUseSystemDayOfWeek vbVariant vbVerticalTab vbWednesday vbYes vbYesNo vbYesNoCancel vbBlack vbRed vbGreen
vbBlue vbYellow vbMagenta vbCyan vbWhite`.split(/\s+/);

test('every word is a global in its declared spelling; the JavaScript globals stay', () => {
  const missing = WORDS.filter((w) => !(w in globalThis));
  assert.deepEqual(missing, []);
  for (const w of WORDS.filter((x) => /^[A-Z]/.test(x) && !/^(vb|Tristate|True|False|App|BuildCounter|Tarn)/.test(x))) {
    assert.equal(typeof globalThis[w], 'function', w);
  }
  assert.equal(typeof vbcrlf, 'undefined', 'no other spellings');
  assert.equal(Date.name, 'Date');
  assert.equal(String(5), '5');
  assert.equal(Array(3).length, 3);
  assert.equal(typeof Tarn.Date, 'function');
});

test('constants hold their BASIC values', () => {
  for (const [label, actual, expected] of [
    ['vbCRLF', vbCRLF, '\r\n'], ['vbTab', vbTab, '\t'], ['vbNullString', vbNullString, ''],
    ['vbYesNoCancel', vbYesNoCancel, 3], ['vbQuestion', vbQuestion, 32], ['vbDefaultButton3', vbDefaultButton3, 512],
    ['vbYes', vbYes, 6], ['vbNo', vbNo, 7], ['vbCancel', vbCancel, 2], ['vbTrue', vbTrue, -1],
    ['TristateUseDefault', TristateUseDefault, -2], ['vbSaturday', vbSaturday, 7], ['vbFIRSTFULLWEEK', vbFIRSTFULLWEEK, 3],
    ['vbArray', vbArray, 8192], ['vbByte', vbByte, 17], ['True', True, true],
    ['RGB equals the colour constant', RGB(255, 0, 0), vbRed], ['RGB clamps', RGB(300, -5, 127.5), 'rgb(255,0,128)'],
  ]) assert.equal(actual, expected, label);
});

test('MsgBox and InputBox without a browser answer with the defaults', (t) => {
  const shown = [];
  t.mock.method(console, 'log', (text) => shown.push(text));
  const answers = [];
  assert.equal(MsgBox('Saved'), vbOK);
  assert.equal(MsgBox('Quit?', vbYesNo + vbQuestion), vbYes);
  assert.equal(MsgBox('Quit?', vbYesNoCancel + vbDefaultButton3), vbCancel);
  assert.equal(MsgBox(42, vbRetryCancel + vbDefaultButton2, 'Title', (a) => answers.push(a)), vbCancel);
  assert.deepEqual(shown, ['Saved', 'Quit?', 'Quit?', '42']);
  assert.deepEqual(answers, [vbCancel]);
  assert.equal(InputBox('Name?', 'Title', 'Ann'), 'Ann');
  assert.equal(InputBox('Name?'), '');
});

test('timers take functions or global function names, never code text', async () => {
  const fired = [];
  let ticked;
  globalThis.tickHandler = (x) => { fired.push(x); ticked(); };
  await new Promise((resolve) => SetTimeout(() => { fired.push('fn'); resolve(); }, 1));
  await new Promise((resolve) => { ticked = resolve; SetTimeout('tickHandler', 1, 'byName'); });
  assert.deepEqual(fired, ['fn', 'byName']);
  let n = 0;
  await new Promise((resolve) => {
    const id = SetInterval(() => { if (++n === 3) { ClearInterval(id); resolve(); } }, 1);
  });
  const id = SetTimeout(() => fired.push('cleared'), 5);
  ClearTimeout(id);
  // A timer of the same delay set later fires after the cleared one would have.
  await new Promise((resolve) => SetTimeout(resolve, 5));
  assert.deepEqual(fired, ['fn', 'byName']);
  globalThis.injected = false;
  assert.throws(() => SetTimeout('injected = true', 1), { number: 5 });
  assert.equal(GetRef('tickHandler'), globalThis.tickHandler);
  assert.throws(() => GetRef('noSuchFunction'), { number: 5 });
  assert.equal(Eval('6 * 7'), 42);
});

test('startApp runs the pre-main functions, shows the first form, then Main', () => {
  const order = [];
  const form = (id) => ({ id, style: {}, onshow() { order.push(`show ${id}`); }, onhide() { order.push(`hide ${id}`); } });
  globalThis.Form1 = form('Form1');
  globalThis.Form2 = form('Form2');
  Tarn.preMainFunctions.push(() => order.push('pre 1'), () => { throw new Error('broken import'); }, () => order.push('pre 3'));
  globalThis.Main = () => { order.push('main'); ChangeForm('Form2'); };
  const errors = [];
  const saved = console.error;
  console.error = (...a) => errors.push(a.join(' '));
  try {
    Tarn.startApp('Form1');
  } finally {
    console.error = saved;
    delete globalThis.Main;
  }
  assert.deepEqual(order, ['pre 1', 'pre 3', 'show Form1', 'main', 'hide Form1', 'show Form2']);
  assert.match(errors.join('\n'), /broken import/);
  assert.equal(Tarn.preMainFunctions.length, 0);
  assert.equal(TarnCurrentForm, Form2);
  assert.deepEqual([Form1.style.display, Form2.style.display], ['none', 'block']);
  assert.throws(() => ChangeForm('NoSuchForm'), { number: 5 });
});

test('application values and sounds', () => {
  assert.deepEqual([AppTitle, BuildCounter], ['', 0]);
  Tarn.setAppInfo({ title: 'Shop', version: '1.2', buildCounter: 7, tarnVersion: '9.5.3', buildStamp: '2024-01-02 03:04:05' });
  assert.deepEqual([AppTitle, AppVersion, BuildCounter, TarnVersion, AppBuildStamp, AppLegalCopyright],
    ['Shop', '1.2', 7, '9.5.3', '2024-01-02 03:04:05', '']);
  const wav = Buffer.from('RIFF\0\0\0\0WAVE').toString('base64');
  const sound = Tarn.decodeSound('Beep', wav);
  assert.equal(globalThis.Beep, sound);
  assert.equal(sound.src, `data:audio/wav;base64,${wav}`);
  assert.match(Tarn.decodeSound('Song', Buffer.from('ID3x').toString('base64')).src, /^data:audio\/mpeg;/);
  assert.equal(PlaySound('Beep'), false, 'nothing to play with outside a page');
});

test('environment words outside a page', () => {
  assert.equal(GetURLParameter('x'), '');
  assert.equal(GetLocale(), 'en-US');
  assert.equal(typeof SysInfo(5), 'string');
  assert.throws(() => SysInfo(99), { number: 5 });
  assert.equal(Speak('hello'), false);
  assert.throws(() => ReadFile('data.txt'), /browser/);
  assert.throws(() => Ajax('http://127.0.0.1:1/'), /browser/);
});

test('Ajax and GetJSON with callbacks use fetch outside a page', async (t) => {
  const seen = [];
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (c) => { body += c; });
    req.on('end', () => {
      seen.push(`${req.method} ${req.url} ${body}`);
      if (req.url.startsWith('/missing')) { res.writeHead(404); res.end('no'); return; }
      if (req.url.startsWith('/bad')) { res.end('{not json'); return; }
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify({ ok: true, url: req.url }));
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  t.after(() => server.close());
  const base = `http://127.0.0.1:${server.address().port}`;

  const posted = await new Promise((resolve, reject) =>
    Ajax(`${base}/save`, 'post', { name: 'A&B', n: 1 }, (text, req) => resolve([text, req.status]), reject));
  assert.equal(posted[1], 200);
  const failed = await new Promise((resolve) => Ajax(`${base}/missing`, 'GET', 'a=1', () => resolve('ok'), (req) => resolve(req.status)));
  assert.equal(failed, 404);
  const value = await new Promise((resolve, reject) => GetJSON(`${base}/items`, { q: 'x y' }, resolve, reject));
  assert.deepEqual(value, { ok: true, url: '/items?q=x%20y' });
  const parseFailure = await new Promise((resolve) => GetJSON(`${base}/bad`, null, () => resolve('parsed'), () => resolve('failed')));
  assert.equal(parseFailure, 'failed');
  assert.deepEqual(seen, ['POST /save name=A%26B&n=1', 'GET /missing?a=1 ', 'GET /items?q=x%20y ', 'GET /bad ']);
});

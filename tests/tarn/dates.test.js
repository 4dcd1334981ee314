// Date functions work on local wall-clock time; this zone has daylight saving.
process.env.TZ = 'America/New_York';
const test = require('node:test');
const assert = require('node:assert/strict');
require('./support/runtime');

const d = (y, m, day, h = 0, n = 0, s = 0) => new Date(y, m - 1, day, h, n, s);
const iso = (x) => `${x.getFullYear()}-${String(x.getMonth() + 1).padStart(2, '0')}-${String(x.getDate()).padStart(2, '0')} ` +
  `${String(x.getHours()).padStart(2, '0')}:${String(x.getMinutes()).padStart(2, '0')}:${String(x.getSeconds()).padStart(2, '0')}`;

test('DateSerial and TimeSerial normalise overflow; two-digit years', () => {
  for (const [label, actual, expected] of [
    ['plain', DateSerial(2020, 2, 29), '2020-02-29 00:00:00'],
    ['month 13', DateSerial(2020, 13, 1), '2021-01-01 00:00:00'],
    ['day 0 is the last of the month before', DateSerial(2020, 3, 0), '2020-02-29 00:00:00'],
    ['year 29 is 2029', DateSerial(29, 1, 1), '2029-01-01 00:00:00'],
    ['year 30 is 1930', DateSerial(30, 1, 1), '1930-01-01 00:00:00'],
    ['year 100 stays', DateSerial(100, 1, 1), '100-01-01 00:00:00'],
    ['time on day zero', TimeSerial(13, 5, 9), '1899-12-30 13:05:09'],
    ['hour 25 spills into the next day', TimeSerial(25, 0, 0), '1899-12-31 01:00:00'],
    ['negative minutes', TimeSerial(1, -30, 0), '1899-12-30 00:30:00'],
  ]) assert.equal(iso(actual), expected, label);
  assert.equal(iso(DateValue('2020-05-06 14:30')), '2020-05-06 00:00:00');
  assert.equal(iso(TimeValue('2020-05-06 14:30')), '1899-12-30 14:30:00');
});

test('texts that read as dates', () => {
  for (const [text, expected] of [
    ['2020-01-31', '2020-01-31 00:00:00'],
    ['2020-01-31 13:45:10', '2020-01-31 13:45:10'],
    ['1/31/2020', '2020-01-31 00:00:00'],
    ['31/1/2020', '2020-01-31 00:00:00'],
    ['1/2/20', '2020-01-02 00:00:00'],
    ['1/2/45', '1945-01-02 00:00:00'],
    ['January 31, 2020', '2020-01-31 00:00:00'],
    ['31 Jan 2020', '2020-01-31 00:00:00'],
    ['Friday, January 31, 2020', '2020-01-31 00:00:00'],
    ['1/31/2020 3:04:05 PM', '2020-01-31 15:04:05'],
    ['12:30 AM', '1899-12-30 00:30:00'],
    ['3 PM', '1899-12-30 15:00:00'],
  ]) {
    assert.equal(IsDate(text), true, text);
    assert.equal(iso(CDate(text)), expected, text);
  }
  for (const bad of ['2020-02-30', '13/13/2020', 'Test 2', '25:00', '', 'hello', '1.5']) {
    assert.equal(IsDate(bad), false, bad);
  }
  assert.equal(iso(CDate(43861.5)), '2020-01-31 12:00:00', 'a number is a day number');
  assert.equal(iso(CDate(-1.25)), '1899-12-29 06:00:00', 'negative days, time forward');
  assert.throws(() => CDate('hello'), { number: 13 });
  assert.equal(Year(null), null);
});

test('DateAdd by interval, clamping month ends, on wall time across daylight saving', () => {
  for (const [interval, n, from, expected] of [
    ['yyyy', 1, d(2020, 2, 29), '2021-02-28 00:00:00'],
    ['q', 1, d(2020, 11, 30), '2021-02-28 00:00:00'],
    ['m', 1, d(2020, 1, 31), '2020-02-29 00:00:00'],
    ['m', -13, d(2020, 3, 31), '2019-02-28 00:00:00'],
    ['d', 1, d(2020, 12, 31), '2021-01-01 00:00:00'],
    ['y', -1, d(2020, 3, 1), '2020-02-29 00:00:00'],
    ['w', 3, d(2020, 1, 1), '2020-01-04 00:00:00'],
    ['ww', 2, d(2020, 1, 1), '2020-01-15 00:00:00'],
    ['h', 24, d(2020, 3, 7, 12), '2020-03-08 12:00:00'],
    ['h', 1, d(2020, 3, 8, 1, 30), '2020-03-08 03:30:00'],
    ['n', 90, d(2020, 1, 1, 23), '2020-01-02 00:30:00'],
    ['s', -1, d(2020, 1, 1), '2019-12-31 23:59:59'],
    ['D', 1.5, d(2020, 1, 1), '2020-01-03 00:00:00'],
  ]) assert.equal(iso(DateAdd(interval, n, from)), expected, `DateAdd(${interval}, ${n})`);
  assert.throws(() => DateAdd('x', 1, d(2020, 1, 1)), { number: 5 });
});

test('DateDiff counts crossed boundaries', () => {
  for (const [interval, a, b, expected] of [
    ['yyyy', d(2019, 12, 31), d(2020, 1, 1), 1],
    ['yyyy', d(2020, 1, 1), d(2020, 12, 31), 0],
    ['q', d(2020, 3, 31), d(2020, 4, 1), 1],
    ['m', d(2020, 1, 31), d(2020, 2, 1), 1],
    ['m', d(2020, 3, 1), d(2020, 1, 31), -2],
    ['d', d(2020, 1, 1, 23), d(2020, 1, 2, 1), 1],
    ['d', d(2020, 3, 1), d(2020, 4, 1), 31],
    ['d', d(2020, 3, 8), d(2020, 3, 9), 1],
    ['w', d(2020, 1, 1), d(2020, 1, 14), 1],
    ['w', d(2020, 1, 14), d(2020, 1, 1), -1],
    ['ww', d(2020, 1, 4), d(2020, 1, 5), 1],
    ['h', d(2020, 3, 8, 0), d(2020, 3, 8, 4), 4],
    ['n', d(2020, 1, 1, 0, 0, 59), d(2020, 1, 1, 0, 1, 0), 1],
    ['s', d(2020, 1, 1), d(2020, 1, 2), 86400],
  ]) assert.equal(DateDiff(interval, a, b), expected, `DateDiff(${interval}, ${iso(a)}, ${iso(b)})`);
  assert.equal(DateDiff('ww', d(2020, 1, 5), d(2020, 1, 6), vbMonday), 1, 'week starting Monday');
});

test('DatePart, Weekday and week numbers by the first-week rule', () => {
  const when = d(2020, 8, 14, 16, 7, 9);
  for (const [interval, expected] of [['yyyy', 2020], ['q', 3], ['m', 8], ['y', 227], ['d', 14], ['w', 6], ['h', 16], ['n', 7], ['s', 9]]) {
    assert.equal(DatePart(interval, when), expected, `DatePart(${interval})`);
  }
  for (const [date, fdow, fweek, expected] of [
    [d(2020, 1, 1), vbSunday, vbFirstJan1, 1],
    [d(2020, 1, 5), vbSunday, vbFirstJan1, 2],
    [d(2020, 12, 31), vbSunday, vbFirstJan1, 53],
    [d(2021, 1, 1), vbMonday, vbFIRSTFOURDAYS, 53],
    [d(2019, 12, 30), vbMonday, vbFIRSTFOURDAYS, 1],
    [d(2021, 1, 4), vbMonday, vbFIRSTFOURDAYS, 1],
    [d(2021, 1, 3), vbMonday, vbFIRSTFULLWEEK, 52],
    [d(2021, 1, 4), vbMonday, vbFIRSTFULLWEEK, 1],
  ]) assert.equal(DatePart('ww', date, fdow, fweek), expected, `week of ${iso(date)} (${fdow}, ${fweek})`);
  assert.equal(Weekday(d(2020, 1, 31)), vbFriday);
  assert.equal(Weekday(d(2020, 1, 31), vbMonday), 5);
  assert.equal(Weekday(d(2020, 1, 31), vbUseSystemDayOfWeek), vbFriday);
  assert.deepEqual([Year('2021-03-04'), Month('2021-03-04'), Day('2021-03-04')], [2021, 3, 4]);
  assert.deepEqual([Hour('13:14:15'), Minute('13:14:15'), Second('13:14:15')], [13, 14, 15]);
});

test('month and weekday names', () => {
  assert.deepEqual([MonthName(1), MonthName(12, true)], ['January', 'Dec']);
  assert.deepEqual([WeekdayName(1), WeekdayName(7, true), WeekdayName(1, false, vbMonday)], ['Sunday', 'Sat', 'Monday']);
  assert.throws(() => MonthName(13), { number: 5 });
  assert.throws(() => WeekdayName(0), { number: 5 });
});

test('Now, Date and Time', () => {
  const before = Date.now();
  const now = Now();
  assert.ok(now.getTime() >= before && now.getTime() <= Date.now());
  const today = Tarn.Date();
  assert.deepEqual([today.getHours(), today.getMinutes(), today.getDate()], [0, 0, now.getDate()]);
  const t = Time();
  assert.deepEqual([t.getFullYear(), t.getMonth(), t.getDate()], [1899, 11, 30]);
  assert.equal(typeof Date, 'function', 'the JavaScript Date stays');
  assert.ok(new Date(0) instanceof Date);
});

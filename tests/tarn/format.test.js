// Format patterns and the Format* functions (locale en-US).
const test = require('node:test');
const assert = require('node:assert/strict');
require('./support/runtime');

const when = new Date(2020, 0, 5, 15, 4, 9);

test('number patterns: placeholders, grouping, scaling, sections, exponents, literals', () => {
  for (const [value, pattern, expected] of [
    [1234.5, '#,##0.00', '1,234.50'],
    [1234567, '#,##0', '1,234,567'],
    [1234567, '#,##0,', '1,235'],
    [0.5, '#.##', '.5'],
    [0.5, '0.##', '0.5'],
    [5, '#.##', '5.'],
    [0, '#', ''],
    [7, '000', '007'],
    [2.5, '0', '3'],
    [-2.5, '0', '-3'],
    [1.005, '0.00', '1.01'],
    [-0.004, '0.00', '0.00'],
    [0.256, '0.0%', '25.6%'],
    [-5, '0;(0)', '(5)'],
    [0, '0;(0);"zero"', 'zero'],
    [123456789, '000-00-0000', '123-45-6789'],
    [12345, '0.00E+00', '1.23E+04'],
    [0.00012, '0.0E-00', '1.2E-04'],
    [99999, '0.0E+0', '1.0E+5'],
    [3.5, '$#,##0.00', '$3.50'],
    [1.5, '0" kg"', '2 kg'],
    [42, '\\#0', '#42'],
    ['12', '0.00', '12.00'],
  ]) assert.equal(Format(value, pattern), expected, `Format(${value}, ${pattern})`);
});

test('date patterns, with m read as minutes next to hours or seconds', () => {
  for (const [pattern, expected] of [
    ['yyyy-mm-dd', '2020-01-05'],
    ['dd.mm.yy', '05.01.20'],
    ['d/m/yyyy', '5/1/2020'],
    ['dddd d mmmm yyyy', 'Sunday 5 January 2020'],
    ['ddd mmm', 'Sun Jan'],
    ['hh:mm:ss', '15:04:09'],
    ['mm:ss', '04:09'],
    ['h:mm AM/PM', '3:04 PM'],
    ['h:nn a/p', '3:04 p'],
    ['q', '1'],
    ['y', '5'],
    ['w', '1'],
    ['ww', '2'],
    ['"Day" d', 'Day 5'],
    ['c', '1/5/2020 3:04:09 PM'],
    ['ddddd', '1/5/2020'],
    ['ttttt', '3:04:09 PM'],
  ]) assert.equal(Format(when, pattern), expected, pattern);
  assert.equal(Format(new Date(2020, 0, 5, 0, 30), 'h:mm AM/PM'), '12:30 AM');
  assert.equal(Format('2020-01-05', 'dd/mm/yyyy'), '05/01/2020', 'a date text');
  assert.equal(Format(43835, 'yyyy-mm-dd'), '2020-01-05', 'a day number');
});

test('named formats', () => {
  for (const [value, name, expected] of [
    [1234.5, 'Standard', '1,234.50'],
    [1234.5, 'Fixed', '1234.50'],
    [0.5, 'Percent', '50.00%'],
    [123, 'Scientific', '1.23E+02'],
    [1234.5, 'Currency', '$1,234.50'],
    [0, 'Yes/No', 'No'],
    [-1, 'True/False', 'True'],
    [2, 'on/off', 'On'],
    [1.5, 'General Number', '1.5'],
    [when, 'General Date', '1/5/2020 3:04:09 PM'],
    [when, 'Long Date', 'Sunday, January 5, 2020'],
    [when, 'Medium Date', '05-Jan-20'],
    [when, 'Short Date', '1/5/2020'],
    [when, 'Long Time', '3:04:09 PM'],
    [when, 'Medium Time', '03:04 PM'],
    [when, 'Short Time', '15:04'],
  ]) assert.equal(Format(value, name), expected, name);
});

test('text patterns', () => {
  for (const [value, pattern, expected] of [
    ['abc', '>', 'ABC'],
    ['ABC', '<', 'abc'],
    ['abc', '@@@@@', '  abc'],
    ['abc', '!@@@@@', 'abc  '],
    ['abcdef', '@@-@@', 'abcd-ef'],
    ['5551234', '@@@-@@@@', '555-1234'],
    ['AbC', '<&&&&', 'abc'],
    ['a', '\\(@\\)', '(a)'],
  ]) assert.equal(Format(value, pattern), expected, `Format(${value}, ${pattern})`);
  assert.deepEqual([Format(undefined), Format(1.5), Format(true), Format(null, '0')], ['', '1.5', 'True', '']);
});

test('FormatNumber, FormatCurrency and FormatPercent with their tristate options', () => {
  for (const [label, actual, expected] of [
    ['defaults: two digits, grouping', FormatNumber(1234.5), '1,234.50'],
    ['no leading digit', FormatNumber(-0.5, 2, vbFalse), '-.50'],
    ['parentheses, no grouping', FormatNumber(-1234.5, 1, vbTrue, vbTrue, vbFalse), '(1234.5)'],
    ['half rounds away from zero', FormatNumber(2.5, 0), '3'],
    ['decimal half', FormatNumber(1.005, 2), '1.01'],
    ['a value that rounds to zero has no sign', FormatNumber(-0.001, 2), '0.00'],
    ['TristateUseDefault', FormatNumber(1e6, 0, TristateUseDefault, TristateUseDefault, TristateUseDefault), '1,000,000'],
    ['a numeric text', FormatNumber('12'), '12.00'],
    ['currency', FormatCurrency(1234.5), '$1,234.50'],
    ['currency in parentheses', FormatCurrency(-3, 0, -1, -1), '($3)'],
    ['currency negative', FormatCurrency(-5.5), '-$5.50'],
    ['percent', FormatPercent(0.12345), '12.35%'],
    ['percent without digits', FormatPercent(0.5, 0), '50%'],
  ]) assert.equal(actual, expected, label);
  assert.equal(FormatNumber(null), null);
  assert.throws(() => FormatNumber('x'), { number: 13 });
});

test('FormatDateTime named and fixed layouts', () => {
  for (const [fmt, expected] of [
    [undefined, '1/5/2020 3:04:09 PM'],
    [vbGeneralDate, '1/5/2020 3:04:09 PM'],
    [vbLongDate, 'Sunday, January 5, 2020'],
    [vbShortDate, '1/5/2020'],
    [vbLongTime, '3:04:09 PM'],
    [vbShortTime, '15:04'],
    [vbYYYYMMDD, '20200105'],
    [vbDDdotMMdotYY, '05.01.20'],
    [vbDDdotMMdotYYYY, '05.01.2020'],
    [vbYYslashMMslashDD, '20/01/05'],
    [vbDDslashMMslashYY, '05/01/20'],
    [vbYYYYhyphenMMhyphenDD, '2020-01-05'],
  ]) assert.equal(FormatDateTime(when, fmt), expected, String(fmt));
  assert.equal(FormatDateTime(new Date(2020, 0, 5)), '1/5/2020', 'midnight shows the date only');
  assert.equal(FormatDateTime(TimeSerial(9, 5, 0)), '9:05:00 AM', 'day zero shows the time only');
  assert.equal(CStr(new Date(2020, 0, 5, 15, 4, 9)), '1/5/2020 3:04:09 PM');
  assert.throws(() => FormatDateTime(when, 9), { number: 5 });
});

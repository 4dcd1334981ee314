// Text functions: positions are 1-based, Null passes through, blanks-only trim.
const test = require('node:test');
const assert = require('node:assert/strict');
require('./support/runtime');

function table(rows) {
  for (const [label, actual, expected] of rows) assert.deepEqual(actual(), expected, label);
}

test('substrings count from 1 and clip at the end', () => {
  table([
    ['Mid from 2 for 3', () => Mid('Kestrel', 2, 3), 'est'],
    ['Mid without length runs to the end', () => Mid('Kestrel', 4), 'trel'],
    ['Mid past the end is empty', () => Mid('abc', 10, 2), ''],
    ['Mid length beyond the text', () => Mid('abc', 2, 99), 'bc'],
    ['Left more than the length', () => Left('abc', 5), 'abc'],
    ['Left 0', () => Left('abc', 0), ''],
    ['Right 2', () => Right('Kestrel', 2), 'el'],
    ['Right more than the length', () => Right('ab', 9), 'ab'],
    ['numbers are text', () => Left(12345, 2), '12'],
    ['lengths are rounded like CInt', () => Left('abcdef', 2.5), 'ab'],
    ['Len of Empty', () => Len(undefined), 0],
    ['Len of a number', () => Len(1.5), 3],
    ['Len of True', () => Len(true), 4],
    ['LenB counts two bytes a character', () => LenB('abc'), 6],
    ['LeftB takes whole characters', () => LeftB('abcd', 5), 'ab'],
    ['MidB from byte 3', () => MidB('abcd', 3, 4), 'bc'],
    ['RightB', () => RightB('abcd', 4), 'cd'],
  ]);
});

test('Null passes through the text functions', () => {
  for (const fn of [Len, LCase, UCase, Trim, LTrim, RTrim]) assert.equal(fn(null), null, fn.name);
  assert.equal(Left(null, 2), null);
  assert.equal(Mid(null, 1), null);
  assert.equal(InStr(null, 'a'), null);
  assert.equal(Replace(null, 'a', 'b'), null);
  assert.equal(StrComp('a', null), null);
});

test('invalid positions and lengths raise error 5', () => {
  for (const [label, fn] of [
    ['Mid start 0', () => Mid('abc', 0)],
    ['Mid negative length', () => Mid('abc', 1, -1)],
    ['Left negative', () => Left('abc', -1)],
    ['InStr start 0', () => InStr(0, 'abc', 'a')],
    ['Space negative', () => Space(-1)],
    ['Asc of empty text', () => Asc('')],
    ['Chr out of range', () => Chr(70000)],
  ]) assert.throws(fn, { name: 'TarnError', number: 5 }, label);
  assert.throws(() => Mid('abc', 'x'), { number: 13 });
  assert.throws(() => Asc(null), { number: 94 });
});

test('InStr and InStrRev find 1-based positions', () => {
  table([
    ['first match', () => InStr('abcabc', 'c'), 3],
    ['from a start', () => InStr(4, 'abcabc', 'c'), 6],
    ['not found', () => InStr('abc', 'x'), 0],
    ['empty needle gives the start', () => InStr(2, 'abc', ''), 2],
    ['empty text gives 0', () => InStr('', 'a'), 0],
    ['start past the end', () => InStr(9, 'abc', 'a'), 0],
    ['binary compare is case-sensitive', () => InStr(1, 'ABC', 'b', vbBinaryCompare), 0],
    ['text compare ignores case', () => InStr(1, 'ABC', 'b', vbTextCompare), 2],
    ['InStrRev last match', () => InStrRev('abcabc', 'bc'), 5],
    ['InStrRev: a match must end by start', () => InStrRev('abcabc', 'bc', 5), 2],
    ['InStrRev match ending exactly at start', () => InStrRev('abcabc', 'bc', 6), 5],
    ['InStrRev start shorter than needle', () => InStrRev('abc', 'bc', 1), 0],
    ['InStrRev empty needle', () => InStrRev('abc', '', 2), 2],
    ['InStrRev start past the end', () => InStrRev('abc', 'a', 9), 0],
    ['InStrRev text compare', () => InStrRev('aXbx', 'x', -1, vbTextCompare), 4],
  ]);
});

test('Replace replaces literally, from a start, up to a count', () => {
  table([
    ['all', () => Replace('a.b.c', '.', '-'), 'a-b-c'],
    ['pattern characters are literal', () => Replace('a$&b', '$&', '[$1]'), 'a[$1]b'],
    ['count limits', () => Replace('aaaa', 'a', 'b', 1, 2), 'bbaa'],
    ['start cuts the result', () => Replace('abcabc', 'b', 'X', 3), 'caXc'],
    ['empty find returns the text from start', () => Replace('abc', '', 'X', 2), 'bc'],
    ['replacement containing the find text', () => Replace('aa', 'a', 'aa'), 'aaaa'],
    ['text compare', () => Replace('Hello hello', 'HELLO', 'bye', 1, -1, vbTextCompare), 'bye bye'],
    ['count 0', () => Replace('aaa', 'a', 'b', 1, 0), 'aaa'],
  ]);
});

test('Split, Join and Filter', () => {
  table([
    ['default delimiter is a blank', () => Split('a b  c'), ['a', 'b', '', 'c']],
    ['empty text gives no elements', () => Split(''), []],
    ['empty delimiter gives the whole text', () => Split('abc', ''), ['abc']],
    ['count keeps the rest in the last element', () => Split('a,b,c,d', ',', 2), ['a', 'b,c,d']],
    ['multi-character delimiter', () => Split('a<>b<>c', '<>'), ['a', 'b', 'c']],
    ['text compare', () => Split('aXbxc', 'x', -1, vbTextCompare), ['a', 'b', 'c']],
    ['trailing delimiter', () => Split('a,', ','), ['a', '']],
    ['Join default blank', () => Join(['a', 'b']), 'a b'],
    ['Join converts like CStr', () => Join([1, true, undefined, 2.5], ','), '1,True,,2.5'],
    ['Join of a split is the text', () => Join(Split('x;y;;z', ';'), ';'), 'x;y;;z'],
    ['Filter keeps matches', () => Filter(['apple', 'banana', 'cherry'], 'an'), ['banana']],
    ['Filter excludes', () => Filter(['apple', 'banana', 'cherry'], 'an', false), ['apple', 'cherry']],
    ['Filter text compare', () => Filter(['Apple', 'apricot'], 'AP', true, vbTextCompare), ['Apple', 'apricot']],
  ]);
  assert.equal(UBound(Split('')), -1);
  assert.throws(() => Join('abc'), { number: 13 });
});

test('case, trimming, repetition and character codes', () => {
  table([
    ['Trim removes blanks only', () => Trim('  \tx\n  '), '\tx\n'],
    ['LTrim', () => LTrim('  x  '), 'x  '],
    ['RTrim', () => RTrim('  x  '), '  x'],
    ['UCase', () => UCase('straße'), 'STRASSE'],
    ['LCase of a number', () => LCase(12), '12'],
    ['Space', () => Space(3), '   '],
    ['String with a character', () => Tarn.String(3, 'xyz'), 'xxx'],
    ['String with a code', () => Tarn.String(2, 65), 'AA'],
    ['String with a code above 255 wraps', () => Tarn.String(1, 321), 'A'],
    ['Asc takes the first character', () => Asc('Abc'), 65],
    ['Chr', () => Chr(97), 'a'],
    ['StrComp less', () => StrComp('a', 'b'), -1],
    ['StrComp binary: upper before lower', () => StrComp('a', 'B'), 1],
    ['StrComp text', () => StrComp('abc', 'ABC', vbTextCompare), 0],
    ['StrReverse', () => StrReverse('abc'), 'cba'],
    ['StrReverse keeps characters beyond 16 bits whole', () => StrReverse('a\u{1F600}b'), 'b\u{1F600}a'],
  ]);
  assert.throws(() => Tarn.String(2, ''), { number: 5 });
});

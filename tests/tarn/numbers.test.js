// Rounding, conversions, type tests, maths and the bitwise words.
const test = require('node:test');
const assert = require('node:assert/strict');
require('./support/runtime');

test('Round and CInt round half to even; Int and Fix differ on negatives', () => {
  const rows = [
    // value, Round, CInt, Int, Fix
    [2.5, 2, 2, 2, 2],
    [3.5, 4, 4, 3, 3],
    [-2.5, -2, -2, -3, -2],
    [-3.5, -4, -4, -4, -3],
    [2.4999, 2, 2, 2, 2],
    [-0.4, 0, 0, -1, 0],
    [0.5, 0, 0, 0, 0],
    [1.5, 2, 2, 1, 1],
    ['7.5', 8, 8, 7, 7],
  ];
  for (const [v, round, cint, int, fix] of rows) {
    assert.equal(Round(v), round, `Round(${v})`);
    assert.equal(CInt(v), cint, `CInt(${v})`);
    assert.equal(Int(v), int, `Int(${v})`);
    assert.equal(Fix(v), fix, `Fix(${v})`);
  }
  assert.ok(Object.is(Round(-0.4), 0), 'no negative zero');
  assert.ok(Object.is(Fix(-0.5), 0), 'no negative zero');
});

test('Round with decimals treats decimal halves as halves', () => {
  for (const [v, d, expected] of [
    [2.675, 2, 2.68], [2.665, 2, 2.66], [1.005, 2, 1], [1.015, 2, 1.02],
    [0.125, 2, 0.12], [-1.125, 2, -1.12], [1234.5678, 1, 1234.6], [3.14159, 4, 3.1416],
  ]) assert.equal(Round(v, d), expected, `Round(${v}, ${d})`);
  assert.throws(() => Round(1, -1), { number: 5 });
  assert.equal(Round(null), null);
});

test('integer conversions check their ranges', () => {
  for (const [fn, lo, hi] of [[CByte, 0, 255], [CInt, -32768, 32767], [CLng, -2147483648, 2147483647]]) {
    assert.equal(fn(lo), lo, `${fn.name} low`);
    assert.equal(fn(hi), hi, `${fn.name} high`);
    assert.equal(fn(hi + 0.4), hi, `${fn.name} rounds into range`);
    assert.throws(() => fn(hi + 1), { number: 6 }, `${fn.name} over`);
    assert.throws(() => fn(lo - 1), { number: 6 }, `${fn.name} under`);
  }
  assert.equal(CByte(254.5), 254);
  assert.equal(CCur(1.23455), 1.2346);
  assert.equal(CCur(1.23445), 1.2344);
  assert.equal(CSng(0.1), Math.fround(0.1));
});

test('numeric conversion of texts, booleans, Empty and Null', () => {
  for (const [v, expected] of [
    [' 42 ', 42], ['-1.5e3', -1500], ['.5', 0.5], ['&HFF', 255], ['&o17', 15], ['1,234.5', 1234.5],
    [true, -1], [false, 0], [undefined, 0],
  ]) assert.equal(CDbl(v), expected, `CDbl(${JSON.stringify(v)})`);
  assert.equal(CInt(true), -1);
  for (const bad of ['', 'abc', '1,23', '12px', [], {}]) assert.throws(() => CDbl(bad), { number: 13 }, JSON.stringify(bad));
  assert.throws(() => CDbl(null), { number: 94 });
  assert.equal(CDbl(DateSerial(1900, 1, 1)), 2, 'a date is its day number');
});

test('CBool and CStr', () => {
  for (const [v, expected] of [
    [0, false], [-1, true], [0.1, true], ['True', true], [' false ', false], ['0', false], ['2', true], [undefined, false], [true, true],
  ]) assert.equal(CBool(v), expected, `CBool(${JSON.stringify(v)})`);
  assert.throws(() => CBool('yes'), { number: 13 });
  assert.throws(() => CBool(''), { number: 13 });
  assert.throws(() => CBool(null), { number: 94 });
  for (const [v, expected] of [
    [true, 'True'], [false, 'False'], [undefined, ''], [1.5, '1.5'], [-0.25, '-0.25'],
    [1e21, '1E+21'], [1.5e-7, '1.5E-07'], [123456789012, '123456789012'],
  ]) assert.equal(CStr(v), expected, `CStr(${v})`);
  assert.throws(() => CStr(null), { number: 94 });
});

test('type tests, VarType and TypeName', () => {
  const rows = [
    // value, VarType, TypeName
    [undefined, vbEmpty, 'Empty'],
    [null, vbNull, 'Null'],
    [5, vbInteger, 'Integer'],
    [40000, vbLong, 'Long'],
    [1.5, vbDouble, 'Double'],
    [2 ** 40, vbDouble, 'Double'],
    ['x', vbString, 'String'],
    [true, vbBoolean, 'Boolean'],
    [new Date(2020, 0, 1), vbDate, 'Date'],
    [[1, 2], vbArray + vbVariant, 'Variant()'],
    [{}, vbObject, 'Object'],
    [new (class Invoice {})(), vbObject, 'Invoice'],
    [new Error('x'), vbError, 'Error'],
  ];
  for (const [v, vt, tn] of rows) {
    assert.equal(VarType(v), vt, `VarType(${tn})`);
    assert.equal(TypeName(v), tn, `TypeName(${tn})`);
  }
  for (const [v, expected] of [
    [5, true], ['5', true], [' 1e3 ', true], ['&H1F', true], ['', false], ['abc', false], [true, true],
    [undefined, true], [null, false], [NaN, false], [new Date(), false], [[1], false],
  ]) assert.equal(IsNumeric(v), expected, `IsNumeric(${JSON.stringify(v)})`);
  assert.deepEqual([IsEmpty(undefined), IsEmpty(''), IsEmpty(null)], [true, false, false]);
  assert.deepEqual([IsNull(null), IsNull(undefined)], [true, false]);
  assert.deepEqual([IsArray([]), IsArray('a')], [true, false]);
  assert.deepEqual([IsObject({}), IsObject([]), IsObject(null), IsObject(new Date()), IsObject(() => 1)], [true, false, false, false, true]);
});

test('maths functions and their domain errors', () => {
  assert.deepEqual([Abs(-3), Abs('-2'), Abs(null)], [3, 2, null]);
  assert.deepEqual([Sgn(-0.1), Sgn(0), Sgn(7)], [-1, 0, 1]);
  assert.equal(Sqr(16), 4);
  assert.equal(Log(Exp(2)), 2);
  assert.equal(Log10(1000), 3);
  assert.equal(Atn(1) * 4, Math.PI);
  assert.ok(Math.abs(Sin(Math.PI / 2) - 1) < 1e-12 && Math.abs(Cos(0) - 1) < 1e-12 && Math.abs(Tan(0)) < 1e-12);
  for (const [label, fn] of [['Sqr(-1)', () => Sqr(-1)], ['Log(0)', () => Log(0)], ['Log10(-1)', () => Log10(-1)]]) {
    assert.throws(fn, { number: 5 }, label);
  }
});

test('Hex and Oct use Integer width for small negatives', () => {
  for (const [v, hex, oct] of [
    [255, 'FF', '377'], [0, '0', '0'], [-1, 'FFFF', '177777'], [-32768, '8000', '100000'],
    [-32769, 'FFFF7FFF', '37777677777'], [65536, '10000', '200000'], [10.5, 'A', '12'], [4294967295, 'FFFFFFFF', '37777777777'],
  ]) {
    assert.equal(Hex(v), hex, `Hex(${v})`);
    assert.equal(Oct(v), oct, `Oct(${v})`);
  }
  assert.equal(Hex(null), null);
  assert.throws(() => Hex(2 ** 33), { number: 6 });
});

test('Rnd: a negative argument gives a repeatable sequence, 0 repeats the last', () => {
  const run = () => { Rnd(-7); return [Rnd(), Rnd(), Rnd()]; };
  const first = run();
  assert.deepEqual(run(), first);
  assert.equal(Rnd(0), first[2]);
  Rnd(-8);
  assert.notDeepEqual([Rnd(), Rnd(), Rnd()], first);
  for (let i = 0; i < 200; i++) {
    const r = Rnd();
    assert.ok(r >= 0 && r < 1, `Rnd in [0, 1): ${r}`);
  }
});

test('bitwise words work on 32-bit integers; Imp is implication', () => {
  for (const [label, actual, expected] of [
    ['ANDb', ANDb(12, 10), 8], ['ORb', ORb(12, 10), 14], ['XORb', XORb(12, 10), 6], ['NOTb', NOTb(0), -1],
    ['ANDb with True', ANDb(true, 5), 5], ['ORb rounds', ORb(2.5, 1), 3], ['ANDb of texts', ANDb('6', '3'), 2],
    ['Imp of booleans true,false', Imp(true, false), false], ['Imp false,false', Imp(false, false), true],
    ['Imp true,true', Imp(true, true), true], ['Imp false,true', Imp(false, true), true],
    ['Imp bitwise', Imp(12, 10), ~12 | 10], ['Imp True with a number', Imp(true, 5), 5],
  ]) assert.equal(actual, expected, label);
});

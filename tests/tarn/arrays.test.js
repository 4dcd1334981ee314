// Arrays with bounds, ReDim Preserve, For Each order and the list words.
const test = require('node:test');
const assert = require('node:assert/strict');
require('./support/runtime');

test('makeArray gives nested arrays with their bounds', () => {
  const a = Tarn.makeArray([2, 3]);
  assert.deepEqual([LBound(a), UBound(a), LBound(a, 2), UBound(a, 2)], [0, 2, 0, 3]);
  assert.equal(a.length, 3);
  assert.equal(a[2].length, 4);
  assert.equal(a[1][3], undefined, 'elements start Empty');
  a[0][0] = 'x';
  assert.equal(a[1][0], undefined, 'rows are separate arrays');

  const b = Tarn.makeArray([[1, 5]], 0);
  assert.deepEqual([LBound(b), UBound(b), b[1], b[5]], [1, 5, 0, 0]);
  assert.equal(JSON.stringify(Tarn.makeArray([1])), '[null,null]', 'bounds are not data');

  const negative = Tarn.makeArray([[-2, 1]], 0);
  negative[-1] = 'x';
  assert.deepEqual([LBound(negative), UBound(negative), negative[-2]], [-2, 1, 0]);
  assert.deepEqual(Tarn.items(negative), [0, 'x', 0, 0]);
  assert.deepEqual(Tarn.items(Tarn.redim(negative, [[-1, 2]], true)), ['x', 0, 0, undefined]);

  const empty = Tarn.makeArray([-1]);
  assert.deepEqual([empty.length, UBound(empty)], [0, -1]);
  assert.deepEqual(Tarn.items(empty), []);

  assert.throws(() => Tarn.makeArray([[5, 2]]), { number: 9 });
  assert.throws(() => UBound(a, 3), { number: 9 });
  assert.throws(() => UBound(a, 0), { number: 9 });
  assert.throws(() => UBound('abc'), { number: 13 });
});

test('UBound and LBound of plain arrays', () => {
  assert.deepEqual([LBound([1, 2, 3]), UBound([1, 2, 3]), UBound([])], [0, 2, -1]);
  assert.equal(UBound([[1, 2, 3], [4, 5, 6]], 2), 2, 'nested arrays count as dimensions');
  assert.equal(UBound(Tarn.Array(1, 2, 3)), 2);
});

test('redim: new bounds, with or without the old elements', () => {
  const a = Tarn.makeArray([[1, 3], 2]);
  a[1][0] = 'a'; a[3][2] = 'b'; a[2][1] = 'c';

  const grown = Tarn.redim(a, [[1, 4], 3], true);
  assert.deepEqual([UBound(grown), LBound(grown), UBound(grown, 2)], [4, 1, 3]);
  assert.deepEqual([grown[1][0], grown[3][2], grown[2][1], grown[4][3]], ['a', 'b', 'c', undefined]);
  assert.notEqual(grown, a);

  const shrunk = Tarn.redim(a, [[1, 2], 1], true);
  assert.deepEqual([shrunk[1][0], shrunk[2][1], shrunk.length], ['a', 'c', 3]);

  const cleared = Tarn.redim(a, [[1, 3], 2]);
  assert.equal(cleared[1][0], undefined, 'without preserve the elements are Empty');

  const fromNothing = Tarn.redim(undefined, [2], true);
  assert.deepEqual([fromNothing.length, UBound(fromNothing)], [3, 2]);

  const plain = Tarn.redim([1, 2, 3], [4], true);
  assert.deepEqual(plain, [1, 2, 3, undefined, undefined]);
  assert.deepEqual(Tarn.redim([1, 2, 3], [1], true), [1, 2]);
  assert.deepEqual(Tarn.redim([1, 2, 3], [-1], true), []);
});

test('items walks every dimension, first index fastest, inside the bounds', () => {
  const a = Tarn.makeArray([[1, 2], [0, 2]]);
  for (let i = 1; i <= 2; i++) for (let j = 0; j <= 2; j++) a[i][j] = `${i}${j}`;
  assert.deepEqual(Tarn.items(a), ['10', '20', '11', '21', '12', '22']);
  assert.deepEqual(Tarn.items([4, 5]), [4, 5]);
  const b = Tarn.makeArray([[1, 3]], 'x');
  assert.deepEqual(Tarn.items(b), ['x', 'x', 'x'], 'the unused slot 0 is not an item');
});

test('Array, Push, Splice, Sort and IndexOf', () => {
  assert.deepEqual(Tarn.Array(3), [3], 'one number is one element');
  assert.deepEqual(Tarn.Array(), []);
  const list = ['b', 'c'];
  assert.equal(Push(list, 'd', 'e'), 4);
  assert.deepEqual(Splice(list, 1, 2, 'x'), ['c', 'd']);
  assert.deepEqual(list, ['b', 'x', 'e']);
  assert.deepEqual(Sort([10, 9, 100]), [9, 10, 100], 'numbers sort by value');
  assert.deepEqual(Sort(['b', 'B', 'a']), ['B', 'a', 'b']);
  assert.deepEqual(Sort([3, 1, 2], (x, y) => y - x), [3, 2, 1]);
  assert.deepEqual([IndexOf(['a', 'b'], 'b'), IndexOf(['a'], 'z'), IndexOf('hello', 'l'), IndexOf(null, 'x')], [1, -1, 2, null]);
  assert.throws(() => Push('abc', 1), { number: 13 });
});

// The SQL helpers against real SQLite behind the browser's database interface.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Tarn, missingPackage } = require('./support/runtime');
const { makeBackend } = require('./support/websql');

const skip = missingPackage('sql.js');

// A record as the generator ships it for a database file.
function shopRecord(dbver = 'a'.repeat(32)) {
  return {
    dbname: 'shop.db',
    dbver,
    ddl: {
      drops: ['DROP TABLE IF EXISTS "items"', 'DROP INDEX IF EXISTS "items_name"'],
      tables: ['CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price REAL, note TEXT)'],
      creates: ['CREATE INDEX items_name ON items (name)'],
    },
    dml: [{
      sql: 'INSERT INTO "items" ("id", "name", "price", "note") VALUES (?, ?, ?, ?)',
      params: [[1, 'Tea', 2.5, null], [2, "O'Brien \u00e9", 10, 'x']],
    }],
    version: 2,
  };
}

const importDb = (record, overwrite) => new Promise((resolve, reject) =>
  SQLImport(record, (db, imported) => resolve({ db, imported }), overwrite, reject));
const run = (db, statements) => new Promise((resolve, reject) => Sql(db, statements, resolve, reject));

let open;
test.beforeEach(async () => {
  if (skip) return;
  open = await makeBackend();
  Tarn.setSqlBackend(open);
});

test('SQLImport recreates tables, rows and indexes, then keeps user changes at the same version', { skip }, async () => {
  const first = await importDb(shopRecord());
  assert.equal(first.imported, true);
  const raw = open.databases.get('shop.db');
  assert.deepEqual(raw.query('SELECT id, name, price, note FROM items ORDER BY id'), [[1, 'Tea', 2.5, null], [2, "O'Brien \u00e9", 10, 'x']]);
  assert.deepEqual(raw.query("SELECT name FROM sqlite_master WHERE type = 'index'"), [['items_name']]);
  assert.equal(first.db, SqlOpenDatabase('shop.db'), 'one database object per name');

  await run(first.db, [['UPDATE items SET price = ? WHERE id = ?', [3, 1]]]);
  const again = await importDb(shopRecord());
  assert.equal(again.imported, false);
  assert.deepEqual(raw.query('SELECT price FROM items WHERE id = 1'), [[3]]);

  const forced = await importDb(shopRecord(), true);
  assert.equal(forced.imported, true);
  assert.deepEqual(raw.query('SELECT price FROM items WHERE id = 1'), [[2.5]]);

  const newer = await importDb(shopRecord('b'.repeat(32)));
  assert.equal(newer.imported, true, 'a new version replaces the data');
  assert.deepEqual(raw.query('SELECT COUNT(*) FROM items'), [[2]]);
});

test('a failing import rolls back and leaves the earlier database whole', { skip }, async () => {
  await importDb(shopRecord());
  const broken = shopRecord('c'.repeat(32));
  broken.dml[0].params.push([3, 'Cake', 1, null], [1, 'Duplicate key', 0, null]);
  const errors = [];
  const saved = console.error;
  console.error = (...a) => errors.push(a.join(' '));
  try {
    await assert.rejects(importDb(broken));
  } finally {
    console.error = saved;
  }
  assert.match(errors.join('\n'), /SQLImport failed/);
  const raw = open.databases.get('shop.db');
  assert.deepEqual(raw.query('SELECT COUNT(*) FROM items'), [[2]]);
  assert.equal((await importDb(shopRecord())).imported, false, 'the old version is still recorded');
});

test('SQLImport accepts the record as JSON text', { skip }, async () => {
  const { imported } = await importDb(JSON.stringify(shopRecord()));
  assert.equal(imported, true);
});

test('Sql runs statements in order with bound values and per-statement callbacks', { skip }, async () => {
  const db = SqlOpenDatabase('notes');
  const results = [];
  await run(db, [
    'CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)',
    ['INSERT INTO notes (body) VALUES (?)', ["x'); DROP TABLE notes; --"]],
    ['INSERT INTO notes (body) VALUES (?)', ['second'], (tx, rs) => results.push(['insert', rs.insertId])],
    ['SELECT body FROM notes ORDER BY id', (tx, rs) => {
      for (let i = 0; i < rs.rows.length; i++) results.push(rs.rows.item(i).body);
    }],
  ]);
  assert.deepEqual(results, [['insert', 2], "x'); DROP TABLE notes; --", 'second']);

  // A failing statement rolls the transaction back unless its handler returns false.
  await assert.rejects(run(db, [['INSERT INTO notes (body) VALUES (?)', ['gone']], 'INSERT INTO nowhere VALUES (1)']));
  const handled = [];
  await run(db, [
    ['INSERT INTO notes (body) VALUES (?)', ['kept']],
    ['INSERT INTO nowhere VALUES (1)', () => {}, (tx, err) => { handled.push(err.message); return false; }],
  ]);
  assert.match(handled[0], /nowhere/);
  const raw = open.databases.get('notes');
  assert.deepEqual(raw.query('SELECT body FROM notes ORDER BY id').map((r) => r[0]), ["x'); DROP TABLE notes; --", 'second', 'kept']);

  await run(db, 'DELETE FROM notes');
  assert.deepEqual(raw.query('SELECT COUNT(*) FROM notes'), [[0]]);
  assert.throws(() => Sql(db, [[42]]), { number: 13 });
});

test('SQLExport gives a record that SQLImport reads back; SQLDump gives the SQL', { skip }, async () => {
  const { db } = await importDb(shopRecord());
  const record = await new Promise((resolve, reject) => SQLExport(db, 'copy.db', resolve, reject));
  assert.deepEqual(Object.keys(record), ['dbname', 'dbver', 'ddl', 'dml', 'version']);
  assert.equal(record.dbname, 'copy.db');
  assert.deepEqual(record.ddl.drops, ['DROP TABLE IF EXISTS "items"', 'DROP INDEX IF EXISTS "items_name"']);
  assert.deepEqual(record.ddl.creates, ['CREATE INDEX items_name ON items (name)']);
  assert.deepEqual(record.dml, shopRecord().dml, 'the bookkeeping table is not exported');

  const copy = await importDb(record);
  assert.equal(copy.imported, true);
  assert.deepEqual(open.databases.get('copy.db').query('SELECT name FROM items ORDER BY id'), [['Tea'], ["O'Brien \u00e9"]]);

  const text = await new Promise((resolve, reject) => SQLDump(db, resolve, reject));
  assert.equal(text, [
    'CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price REAL, note TEXT);',
    'INSERT INTO "items" ("id", "name", "price", "note") VALUES (1, \'Tea\', 2.5, NULL);',
    'INSERT INTO "items" ("id", "name", "price", "note") VALUES (2, \'O\'\'Brien \u00e9\', 10, \'x\');',
    'CREATE INDEX items_name ON items (name);',
  ].join('\n'));
  // The dump runs on an empty database and gives the same rows.
  const fresh = SqlOpenDatabase('fresh');
  await run(fresh, text.split('\n'));
  assert.deepEqual(open.databases.get('fresh').query('SELECT * FROM items ORDER BY id'),
    open.databases.get('shop.db').query('SELECT * FROM items ORDER BY id'));
});

test('without a database backend SqlOpenDatabase throws and SQLImport reports', async () => {
  Tarn.setSqlBackend(null);
  assert.throws(() => SqlOpenDatabase('x'), /no SQLite database/);
  const saved = console.error;
  console.error = () => {};
  try {
    await assert.rejects(importDb(shopRecord()), /no SQLite database/);
  } finally {
    console.error = saved;
  }
});

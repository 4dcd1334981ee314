// A database with the browser's WebSQL interface over real SQLite (sql.js),
// for the runtime's SQL helpers under Node. It keeps WebSQL's rules: the
// statements of a transaction run in order, a statement's result callback
// may queue more, a failing statement rolls back unless its error callback
// returns false, and the transaction then reports to its own callbacks.
let SQL = null;

async function loadSqlJs() {
  if (!SQL) SQL = await require('sql.js')();
  return SQL;
}

function bindable(v) {
  if (v === undefined) return null;
  if (typeof v === 'boolean') return v ? 1 : 0;
  return v;
}

class ShimDatabase {
  constructor(sql) { this.db = new sql.Database(); }

  transaction(body, onError, onSuccess) {
    setImmediate(() => this._run(body, onError, onSuccess));
  }

  readTransaction(body, onError, onSuccess) { this.transaction(body, onError, onSuccess); }

  _exec(sql, params) {
    const stmt = this.db.prepare(sql);
    try {
      stmt.bind(params.map(bindable));
      const rows = [];
      while (stmt.step()) rows.push(stmt.getAsObject());
      const changes = this.db.getRowsModified();
      const id = this.db.exec('SELECT last_insert_rowid()')[0].values[0][0];
      return { rows: { length: rows.length, item: (i) => rows[i] }, rowsAffected: changes, insertId: id };
    } finally {
      stmt.free();
    }
  }

  _run(body, onError, onSuccess) {
    const pending = [];
    let failed = null;
    const tx = {
      executeSql: (sql, params, ok, bad) => { pending.push({ sql, params: params || [], ok, bad }); }
    };
    this.db.run('BEGIN');
    try {
      body(tx);
      while (pending.length && !failed) {
        const s = pending.shift();
        let rs;
        try {
          rs = this._exec(s.sql, s.params);
        } catch (e) {
          const err = { code: 5, message: e.message };
          let rollback = true;
          if (s.bad) {
            try { rollback = s.bad(tx, err) !== false; } catch (e2) { rollback = true; }
          }
          if (rollback) failed = err;
          continue;
        }
        if (s.ok) s.ok(tx, rs);
      }
    } catch (e) {
      failed = { code: 0, message: e.message };
    }
    if (failed) {
      this.db.run('ROLLBACK');
      if (onError) onError(failed);
    } else {
      this.db.run('COMMIT');
      if (onSuccess) onSuccess();
    }
  }

  // Direct access for the tests' own checks.
  query(sql) {
    const r = this.db.exec(sql);
    return r.length ? r[0].values : [];
  }
}

// An `open` function for Tarn.setSqlBackend; one database per name.
async function makeBackend() {
  const sql = await loadSqlJs();
  const dbs = new Map();
  const open = (name) => {
    if (!dbs.has(name)) dbs.set(name, new ShimDatabase(sql));
    return dbs.get(name);
  };
  open.databases = dbs;
  return open;
}

module.exports = { makeBackend };

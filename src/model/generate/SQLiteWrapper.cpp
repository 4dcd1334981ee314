/*
 * Turns an SQLite database into a script call whose argument is a JSON record of schema and rows.
 * sqlite2json lists the schema entries, reads the rows of each table through Statement and
 * ColumnValue into an ordered JSON value, and AsciiJson then writes that value as text. A read
 * error is reported and the script is still built from what was gathered, while a binary column
 * only sets a flag that empties the result at the end. Statements must be finalised before the
 * handle is closed, which their scopes inside the try block see to.
 */
#include "model/generate/SQLiteWrapper.h"

#include <sqlite3.h>

#include <stdexcept>

#include "base/Digest.h"
#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "model/generate/FileWalk.h"
#include "model/project/ProjectJson.h"
#include "model/project/ProjectPaths.h"

namespace kestrel {

namespace {

using Json = nlohmann::ordered_json;

const log::Logger& Log() { return log::GetLogger("SQLiteWrapper"); }

// A column holds binary data: the record cannot be JSON.
struct BinaryValue {};

// Doubles each inner quote, as SQL asks of a quoted identifier: a"b becomes "a""b".
std::string QuoteId(const std::string& name) { return "\"" + ReplaceAll(name, "\"", "\"\"") + "\""; }

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Owns one prepared statement and finalises it on leaving the scope, also when a step throws. If
// preparing fails, the destructor does not run, but SQLite then leaves the pointer null, so there
// is nothing to release.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  bool Step(sqlite3* db) {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(sqlite3_errmsg(db));
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string ColumnText(sqlite3_stmt* s, int i) {
  // The text is fetched before its length, because sqlite3_column_bytes counts the form the value
  // was last converted to. The explicit length keeps embedded zero bytes.
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, i)) : std::string();
}

// Goes by the type of the stored value, not the declared column type: SQLite lets rows of one
// column differ.
Json ColumnValue(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(s, i);
    case SQLITE_NULL:
      return nullptr;
    case SQLITE_BLOB:
      throw BinaryValue{};
    default:
      return ColumnText(s, i);
  }
}

// Recurses by hand because dump() on one line puts no space after "," and ":". An object with a =
// [1, 2] becomes {"a": [1, 2]}.
void Write(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        AppendJsonString(out, it.key());
        out += ": ";
        Write(out, it.value());
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ", ";
        first = false;
        Write(out, e);
      }
      out += ']';
      return;
    }
    case Json::value_t::string:
      AppendJsonString(out, v.get_ref<const std::string&>());
      return;
    default:
      out += v.dump();
      return;  // numbers (shortest round-trip), booleans, null
  }
}

}  // namespace

std::string AsciiJson(const Json& value) {
  std::string out;
  Write(out, value);
  return out;
}

std::string sqlite2json(const std::string& databasePath, const std::string& prefix, const std::string& suffix,
                        const std::string& options, IHost* host) {
  auto box = [&](const char* text) {
    std::string message = Substitute(Translate(text), "{database}", databasePath);
    Log().Warning(message);
    if (host) host->MessageBox(message, Translate("Database import"), MB_OK | MB_ICON_WARNING);
  };

  Json record = Json::object();
  record["dbname"] = BaseName(databasePath);
  record["dbver"] = Md5Hex(ReadWholeFile(databasePath));
  record["ddl"] = {{"drops", Json::array()}, {"tables", Json::array()}, {"creates", Json::array()}};
  record["dml"] = Json::array();
  record["version"] = 2;
  // Taken once all keys of the record exist: an ordered_json object keeps its members in a vector,
  // so adding a key later could move them and leave this reference dangling.
  Json& ddl = record["ddl"];
  bool binary = false;

  sqlite3* db = nullptr;
  try {
    // SQLite usually hands out a handle even when opening fails, so the message comes from it and
    // the close below is needed on this path too. Closing a null handle does nothing.
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      throw std::runtime_error(db ? sqlite3_errmsg(db) : "cannot open");
    struct Entry {
      std::string name, sql, type;
    };
    std::vector<Entry> entries;
    {
      Statement s(db, "SELECT name, sql, type FROM sqlite_master WHERE sql IS NOT NULL");
      while (s.Step(db)) entries.push_back({ColumnText(s.get(), 0), ColumnText(s.get(), 1), ColumnText(s.get(), 2)});
    }
    for (const auto& e : entries) {
      // SQLite creates and keeps sqlite_sequence itself for AUTOINCREMENT, so a script can neither
      // create nor drop it.
      if (e.name == "__WebKitDatabaseInfoTable__" || e.name == "sqlite_sequence") continue;
      ddl["drops"].push_back("DROP " + Upper(e.type) + " IF EXISTS " + QuoteId(e.name));
      if (e.type != "table") {
        ddl["creates"].push_back(e.sql);
        continue;
      }
      ddl["tables"].push_back(e.sql);
      Statement s(db, "SELECT * FROM " + QuoteId(e.name));
      Json rows = Json::array();
      std::string columns, marks;
      while (s.Step(db)) {
        int n = sqlite3_column_count(s.get());
        // The first row supplies the column list: columns a and b give "a", "b" and the marks ?,
        // ?. A table without rows gets no "dml" entry.
        if (rows.empty())
          for (int i = 0; i < n; ++i) {
            if (i) columns += ", ", marks += ", ";
            const char* c = sqlite3_column_name(s.get(), i);
            columns += QuoteId(c ? c : "");
            marks += "?";
          }
        Json row = Json::array();
        for (int i = 0; i < n; ++i) {
          try {
            row.push_back(ColumnValue(s.get(), i));
          } catch (const BinaryValue&) {
            // BinaryValue is no std::exception, so the outer handler would not take it. The null
            // keeps the row as long as the column list.
            binary = true;
            row.push_back(nullptr);
          }
        }
        rows.push_back(std::move(row));
      }
      if (!rows.empty())
        record["dml"].push_back(
            {{"sql", "INSERT INTO " + QuoteId(e.name) + " (" + columns + ") VALUES (" + marks + ")"},
             {"params", std::move(rows)}});
    }
  } catch (const std::exception& e) {
    // A table that fails midway keeps its "drops" and "tables" entries but loses the rows read so
    // far.
    Log().Info(Fmt("Reading {} failed: {}", databasePath, e.what()));
    box("Database encrypted or corrupt: {database}");
  }
  sqlite3_close(db);

  std::string text;
  try {
    // Joins the handler that also takes AsciiJson's error for text that is not UTF-8.
    if (binary) throw std::invalid_argument("binary data");
    text = AsciiJson(record);
  } catch (const std::exception&) {
    box("Database could not be serialized using JSON: {database}");
    return {};
  }
  std::string script = prefix + "(" + text;
  if (!options.empty()) script += ", " + options;
  return script + ")" + suffix + ";";
}

}  // namespace kestrel

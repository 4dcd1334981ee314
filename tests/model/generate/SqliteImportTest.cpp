// Database import scripts over temporary SQLite files.
#include <sqlite3.h>

#include "GenerateFixture.h"
#include "base/Digest.h"
#include "model/generate/SQLiteWrapper.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// Runs all statements of the text in a new database file and closes it, so the file is complete
// when a test reads it. EXPECT is used because ASSERT cannot stand in a function that returns a
// value. Freeing a null error text is allowed.
std::string MakeDb(const TempDir& dir, const std::string& name, const std::string& sql) {
  std::string path = (dir.path() / name).string();
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  return path;
}

const std::string PREFIX = SQL_IMPORT_PREFIX, SUFFIX = SQL_IMPORT_SUFFIX;

TEST(SqliteImport, RecordLayoutKeysSeparatorsAndEscapes) {
  TempDir dir;
  // The table name contains a quote, which SQL doubles. AUTOINCREMENT and UNIQUE make SQLite add a
  // sequence table and an index of its own, and neither may turn up in the script. The price 3
  // goes into a REAL column and comes back as 3.0.
  std::string path = MakeDb(dir, "shop.db",
                            "CREATE TABLE \"it\"\"ems\" (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, price REAL);"
                            "INSERT INTO \"it\"\"ems\" (name, price) VALUES ('caf\xc3\xa9 \"1\"', 2.5);"
                            "INSERT INTO \"it\"\"ems\" (name, price) VALUES (NULL, 3);"
                            "CREATE TABLE empty (x);"
                            "CREATE INDEX byname ON \"it\"\"ems\" (name);"
                            "CREATE TABLE u (k TEXT UNIQUE);");
  FakeHost host;
  std::string script = sqlite2json(path, PREFIX, SUFFIX, "", &host);
  EXPECT_TRUE(host.boxes.empty());
  // The version in the script is the MD5 of the whole database file, so it changes with the file's
  // content.
  std::string md5 = Md5Hex(ReadFile(path));
  // Quotes are escaped twice, doubled for SQL and then with a backslash for JSON. The table named
  // empty is created but has no insert entry, since it has no rows. The drops keep the order of
  // creation, while tables and indexes are created from separate lists.
  EXPECT_EQ(script,
            PREFIX + "({\"dbname\": \"shop.db\", \"dbver\": \"" + md5 +
                "\", \"ddl\": {\"drops\": [\"DROP TABLE IF EXISTS \\\"it\\\"\\\"ems\\\"\", "
                "\"DROP TABLE IF EXISTS \\\"empty\\\"\", \"DROP INDEX IF EXISTS \\\"byname\\\"\", "
                "\"DROP TABLE IF EXISTS \\\"u\\\"\"], "
                "\"tables\": [\"CREATE TABLE \\\"it\\\"\\\"ems\\\" (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                "price REAL)\", \"CREATE TABLE empty (x)\", \"CREATE TABLE u (k TEXT UNIQUE)\"], "
                "\"creates\": [\"CREATE INDEX byname ON \\\"it\\\"\\\"ems\\\" (name)\"]}, "
                "\"dml\": [{\"sql\": \"INSERT INTO \\\"it\\\"\\\"ems\\\" (\\\"id\\\", \\\"name\\\", \\\"price\\\") "
                "VALUES (?, ?, ?)\", \"params\": [[1, \"caf\\u00e9 \\\"1\\\"\", 2.5], [2, null, 3.0]]}], "
                "\"version\": 2})" +
                SUFFIX + ";");
  EXPECT_EQ(sqlite2json(path, PREFIX, SUFFIX, "", &host), script) << "the same database, the same text";
  // Characters outside printable ASCII must be escaped, as the accented letter is by its code
  // 00e9.
  for (unsigned char c : script) EXPECT_TRUE(c >= 32 && c <= 126);
}

TEST(SqliteImport, OptionsFollowTheRecord) {
  TempDir dir;
  std::string path = MakeDb(dir, "a.sqlite", "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
  std::string script = sqlite2json(path, "P", "S", " {overwrite: true}", nullptr);
  // The options are put after a comma and a blank and bring a blank of their own, hence two
  // blanks.
  const std::string end = "\"version\": 2},  {overwrite: true})S;";
  EXPECT_EQ(script.substr(script.size() - end.size()), end);
  EXPECT_EQ(script.rfind("P({", 0), 0u);
}

TEST(SqliteImport, BlobCannotBeSerializedAndCorruptFilesAreReported) {
  TempDir dir;
  // JSON has no type for binary data, so a blob ends the import with an empty result and one
  // message.
  std::string blob = MakeDb(dir, "b.db", "CREATE TABLE t (x BLOB); INSERT INTO t VALUES (x'00ff');");
  FakeHost host;
  EXPECT_EQ(sqlite2json(blob, PREFIX, SUFFIX, "", &host), "");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Database could not be serialized using JSON: " + blob);

  std::string junk = dir.Write("junk.db", "this is not a database at all, just text").string();
  // Emptied so that the count below covers the second call alone. Unlike the blob, a file that is
  // no database still gives a script, with empty lists.
  host.boxes.clear();
  std::string script = sqlite2json(junk, PREFIX, SUFFIX, "", &host);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Database encrypted or corrupt: " + junk);
  EXPECT_NE(script.find("\"drops\": [], \"tables\": [], \"creates\": []"), std::string::npos) << script;
}

TEST(SqliteImport, DatabaseIsOpenedReadOnly) {
  TempDir dir;
  std::string path = MakeDb(dir, "ro.db", "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
  auto before = ReadFile(path);
  // With the write permission gone the import has to manage by reading; the bytes are compared
  // afterwards.
  fs::permissions(path, fs::perms::owner_read, fs::perm_options::replace);
  FakeHost host;
  EXPECT_NE(sqlite2json(path, PREFIX, SUFFIX, "", &host), "");
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(ReadFile(path), before);
}

TEST_F(GenerateTest, ManifestDatabaseBecomesAnImportScript) {
  MakeShop();
  MakeDb(projectDir, "data.db", "CREATE TABLE t (x); INSERT INTO t VALUES ('a');");
  // SQLite creates a missing database file but not the folder it lies in.
  fs::create_directories(projectDir.path() / "db");
  MakeDb(projectDir, "db/more.sqlite", "CREATE TABLE t (x);");
  // Each line names a database, with its options after a comma. The blank after the comma stays
  // with the options, so two blanks are expected in data.js.
  page->StoreValue("manifest", "data.db, {overwrite: true}\ndb/more.sqlite");
  std::string out = Deploy();
  std::string script = ReadFile(fs::path(out) / "data.js");
  EXPECT_EQ(script.rfind(PREFIX + "({\"dbname\": \"data.db\"", 0), 0u);
  EXPECT_NE(script.find("\"version\": 2},  {overwrite: true})})"), std::string::npos);
  EXPECT_TRUE(fs::exists(fs::path(out) / "db/more.js"));
  EXPECT_FALSE(fs::exists(fs::path(out) / "data.db"));
  // The page loads the import scripts in the order of the manifest's lines.
  std::string index = ReadFile(fs::path(out) / "index.html");
  EXPECT_NE(index.find("<script defer src=\"data.js\"></script>\n<script defer src=\"db/more.js\"></script>\n"),
            std::string::npos);

  DeployFlags design;
  design.design = true;
  // The same Generator deploys again, this time for design, where the database itself is copied
  // and no script is made.
  out = Deploy(design);
  EXPECT_TRUE(fs::exists(fs::path(out) / "data.db")) << "design generations copy the database as it is";
  EXPECT_FALSE(fs::exists(fs::path(out) / "data.js"));
}

}  // namespace
}  // namespace kestrel::test

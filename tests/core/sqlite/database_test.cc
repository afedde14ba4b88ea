#include "app/core/sqlite/database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/core/async/run_until_complete.h"
#include "tests/support/test_env.h"

namespace tovra::sqlite {
namespace {

TEST(Connection, BoundParametersNeverBecomeSql) {
  auto c = Connection::open(":memory:");
  c.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, score REAL, data BLOB)");
  const std::string hostile = "x'); DROP TABLE t; --";
  EXPECT_EQ(c.execute("INSERT INTO t(name, score, data) VALUES (?, ?, ?)", {hostile, 2.5, Blob{0, 1, 255}}), 1);
  EXPECT_EQ(c.execute("INSERT INTO t(name, score, data) VALUES (?, ?, ?)", {nullptr, std::int64_t{3}, nullptr}), 1);
  auto rows = c.query("SELECT id, name, score, data FROM t ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].getText("name"), hostile);
  EXPECT_EQ(std::get<Blob>(rows[0]["data"]), (Blob{0, 1, 255}));
  EXPECT_TRUE(rows[1].isNull("name"));
  EXPECT_EQ(rows[1].getDouble("score"), 3.0);
  EXPECT_EQ(c.lastInsertRowid(), 2);
  EXPECT_THROW(rows[0]["missing"], std::out_of_range);
}

TEST(Connection, ErrorsCarryExtendedCodesAndTransactionsRollBack) {
  auto c = Connection::open(":memory:");
  c.exec("CREATE TABLE p(id INTEGER PRIMARY KEY); CREATE TABLE k(id INTEGER PRIMARY KEY, p INTEGER REFERENCES p(id))");
  try {
    c.execute("INSERT INTO k(p) VALUES (?)", {std::int64_t{99}});
    FAIL() << "foreign key not enforced";
  } catch (const Error& e) {
    EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_FOREIGNKEY);
    EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
  }
  EXPECT_THROW(c.transaction([&] {
    c.execute("INSERT INTO p(id) VALUES (1)");
    c.execute("INSERT INTO p(id) VALUES (1)");  // duplicate key: the first insert must go too
  }), Error);
  EXPECT_EQ(c.query("SELECT * FROM p").size(), 0u);
  EXPECT_THROW(c.execute("SELECT ?", {}), Error);  // wrong parameter count is an error, not a NULL
  EXPECT_THROW(c.prepare("SELEC nonsense"), Error);
}

TEST(Connection, ReusedStatementsStartCleanAndFollowSchemaChanges) {
  auto c = Connection::open(":memory:");
  c.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
  const char* insert = "INSERT INTO t(id, name) VALUES (?, ?)";
  EXPECT_EQ(c.execute(insert, {std::int64_t{1}, "a"}), 1);
  EXPECT_THROW(c.execute(insert, {std::int64_t{2}, nullptr}), Error);
  EXPECT_THROW(c.execute(insert, {std::int64_t{1}, "again"}), Error);
  EXPECT_EQ(c.execute(insert, {std::int64_t{2}, "b"}), 1);  // no binding or failure left behind

  const char* all = "SELECT * FROM t ORDER BY id";
  EXPECT_EQ(c.query(all).size(), 2u);
  c.exec("ALTER TABLE t ADD COLUMN note TEXT DEFAULT 'n'");
  auto rows = c.query(all);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].getText("note"), "n");
  c.exec("DROP TABLE t");  // refused if a kept statement still held the table
  EXPECT_THROW(c.query(all), Error);
  c.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, label TEXT)");
  EXPECT_EQ(c.execute("INSERT INTO t(id, label) VALUES (?, ?)", {std::int64_t{5}, "x"}), 1);
  EXPECT_EQ(c.query(all)[0].getText("label"), "x");

  Connection moved = std::move(c);  // kept statements go with the connection
  EXPECT_EQ(moved.query(all).size(), 1u);
}

// A reader keeps one hint per column across queries: rows of another column order must not be misread.
TEST(Connection, AColumnHintLeftByOtherColumnsStillFindsTheColumnByName) {
  auto c = Connection::open(":memory:");
  c.exec("CREATE TABLE t(a TEXT, b TEXT, c TEXT)");
  c.execute("INSERT INTO t(a, b, c) VALUES (?, ?, ?)", {"A", "B", "C"});
  std::size_t hint = 0;
  struct Case {
    const char* sql;
    const char* column;
    const char* want;
  };
  const Case cases[] = {
      {"SELECT a, b, c FROM t", "c", "C"},
      {"SELECT c FROM t", "c", "C"},     // the hint (2) lies past the end
      {"SELECT a, c FROM t", "c", "C"},  // the hint (0) names another column
      {"SELECT a, b FROM t", "c", nullptr},
  };
  for (const Case& k : cases) {
    Row row = c.query(k.sql).at(0);
    Value* found = row.find(k.column, hint);
    if (!k.want) {
      EXPECT_EQ(found, nullptr) << k.sql;
      continue;
    }
    ASSERT_NE(found, nullptr) << k.sql;
    EXPECT_EQ(std::get<std::string>(*found), k.want) << k.sql;
  }
}

TEST(Database, RunsOnItsWorkerCreatesPrivateFilesAndRefusesAfterClose) {
  testing::TempDir dir;
  auto path = dir / "records.sqlite";
  auto scenario = [](std::filesystem::path p) -> Task<std::int64_t> {
    auto db = co_await Database::open(p);
    co_await db->run([](Connection& c) { c.exec("CREATE TABLE t(v INTEGER)"); });
    for (int i = 0; i < 5; ++i) {
      auto insert = [i](Connection& c) { c.execute("INSERT INTO t VALUES (?)", {std::int64_t{i}}); };
      co_await db->run(insert);
    }
    auto sum = co_await db->run([](Connection& c) { return *c.queryOne("SELECT sum(v) AS s FROM t")->getInt("s"); });
    co_await db->close();
    bool refused = false;
    try {
      co_await db->run([](Connection&) { return 0; });
    } catch (const Error& e) {
      refused = e.code() == SQLITE_MISUSE;
    }
    EXPECT_TRUE(refused);
    co_return sum;
  };
  EXPECT_EQ(runUntilComplete(scenario(path)), 10);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
}

}  // namespace
}  // namespace tovra::sqlite

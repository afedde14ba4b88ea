#include "app/store/records_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "app/core/async/run_until_complete.h"
#include "app/store/local_record_store.h"
#include "app/store/migration.h"
#include "app/store/database_files.h"
#include "app/store/offline/records_database_provider.h"
#include "app/store/one_time_reset.h"
#include "app/store/records_migrations.h"
#include "tests/support/async_helpers.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

TEST(RecordsDatabase, CreatedPrivateMigratedOnItsWorkerAndMigratedOnlyOnce) {
  testing::TempDir dir;
  const mode_t previousMask = ::umask(022);
  auto scenario = [](std::filesystem::path directory) -> Task<std::pair<std::size_t, std::size_t>> {
    auto db = co_await openRecordsDatabase(directory);
    auto first = co_await migrateRecordsDatabase(db);
    auto write = [](sqlite::Connection& c) {
      LocalRecordStore store(c);
      store.upsert(models::Task{.id = "t1", .title = "Plan", .status = "backlog"});
    };
    co_await db->run(std::move(write));
    co_await db->close();

    auto reopened = co_await openRecordsDatabase(directory);
    auto second = co_await migrateRecordsDatabase(reopened);
    auto count = [](sqlite::Connection& c) { return LocalRecordStore(c).get<models::Task>().size(); };
    std::size_t tasks = co_await reopened->run(count);
    co_await reopened->close();
    EXPECT_EQ(tasks, 1u);
    co_return std::make_pair(first.size(), second.size());
  };
  auto [first, second] = runUntilComplete(scenario(dir.path()));
  ::umask(previousMask);
  EXPECT_EQ(first, recordsMigrations().size());
  EXPECT_EQ(second, 0u);

  struct stat info {};
  ASSERT_EQ(::stat((dir / "tovra_repository.sqlite").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
}


// Reads repeat at every refresh, so an unreadable row is told once; but a database made afresh in the
// same place (as after a clear of all local data) is another database, whose rows are told again.
TEST(RecordsDatabase, AnUnreadableRowIsToldOncePerDatabaseNotOncePerPlaceForTheProcess) {
  testing::TempDir dir;
  testing::LogCapture log;
  auto readTwice = [](std::filesystem::path directory) -> Task<void> {
    auto db = co_await openRecordsDatabase(directory);
    co_await migrateRecordsDatabase(db);
    auto unreadable = [](sqlite::Connection& c) {
      c.execute("INSERT INTO AppSession (app_name, start_time) VALUES ('Code', 'soon')");
    };
    co_await db->run(std::move(unreadable));
    RecordsDatabaseProvider records(db);
    for (int read = 0; read < 2; ++read) {
      std::vector<models::AppSession> sessions = co_await records.get<models::AppSession>();
      EXPECT_TRUE(sessions.empty()) << "the unreadable row is left out";
    }
    co_await records.close();
  };
  runUntilComplete(readTwice(dir.path()));
  testing::settle();
  EXPECT_EQ(log.matching("Skipped an unreadable AppSession row").size(), 1u);

  removeDatabaseFiles(dir / std::string(kRecordsDatabaseFileName));
  runUntilComplete(readTwice(dir.path()));
  testing::settle();
  EXPECT_EQ(log.matching("Skipped an unreadable AppSession row").size(), 2u);
}


namespace fs = std::filesystem;

using testing::countRows;
using testing::readFile;

// A records database holding two sessions as a killed run leaves it, its last commits only in the
// write-ahead log, whose greatest recorded version is then kept, raised past every known one, or lowered
// below the reset's cut-off.
enum class Version { latest, newer, old };
void writeRecords(const fs::path& file, Version version) {
  testing::TempDir live;
  sqlite::Connection writer = sqlite::Connection::open(live / "live.sqlite");
  applyMigrations(writer, recordsMigrations());
  LocalRecordStore store(writer);
  for (const char* id : {"s1", "s2"})
    store.upsert(models::AppSession{.id = id, .appName = "Code", .startTime = DateTime::local(2026, 3, 5, 9)});
  if (version == Version::newer) writer.execute("INSERT INTO MigrationVersions (version) VALUES (29991231000000)");
  if (version == Version::old) writer.execute("DELETE FROM MigrationVersions WHERE version >= ?", {kResetCutOffVersion});
  for (const char* suffix : {"", "-wal"}) fs::copy_file(live / (std::string("live.sqlite") + suffix), file.string() + suffix);
}

void writeQueue(const fs::path& file) {
  sqlite::Connection queue = sqlite::Connection::open(file);
  queue.exec("CREATE TABLE HttpJobs (id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT, request_method TEXT, url TEXT)");
  queue.exec("INSERT INTO HttpJobs (body, request_method, url) VALUES ('{}', 'POST', 'http://127.0.0.1:1/rest/v1/tasks')");
}

// Whatever the reset finds, the records and the queued uploads survive: in place, or moved aside.
TEST(OneTimeReset, NeverLosesTheRecordsOrTheQueue) {
  using Kind = OneTimeResetOutcome::Kind;
  enum class Records { none, latest, newer, old, garbage };
  enum class Hold { none, writing, idle };  // how another process has the records database open
  struct Case {
    const char* what;
    Records records;
    Hold hold;
    Kind kind;
    RecordsDatabaseAge age;
    const char* recordsAside;  // file name it is moved to, or empty when it stays
    bool queueAside;
  };
  const Case cases[] = {
      {"no records database", Records::none, Hold::none, Kind::done, RecordsDatabaseAge::absent, "", true},
      {"a current database", Records::latest, Hold::none, Kind::kept, RecordsDatabaseAge::current, "", false},
      {"a database newer than this build", Records::newer, Hold::none, Kind::kept, RecordsDatabaseAge::current, "",
       false},
      {"a database below the cut-off", Records::old, Hold::none, Kind::done, RecordsDatabaseAge::old,
       "tovra_repository.sqlite.before-reset-20260305T080910Z", true},
      {"an old database another process writes to", Records::old, Hold::writing, Kind::postponed,
       RecordsDatabaseAge::busy, "", false},
      // Its close would checkpoint into, and unlink the log of, the next database.
      {"an old database another process has open, idle", Records::old, Hold::idle, Kind::postponed,
       RecordsDatabaseAge::busy, "", false},
      // Nothing to move: the other copy does not end this start.
      {"a current database another process writes to", Records::latest, Hold::writing, Kind::kept,
       RecordsDatabaseAge::busy, "", false},
      {"a current database another process has open, idle", Records::latest, Hold::idle, Kind::kept,
       RecordsDatabaseAge::busy, "", false},
      {"a file that is no database", Records::garbage, Hold::none, Kind::unreadable, RecordsDatabaseAge::unreadable,
       "tovra_repository.sqlite.corrupt-20260305T080910Z", true},
  };
  const DateTime now = DateTime::utc(2026, 3, 5, 8, 9, 10);
  const std::string garbage(8192, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const fs::path records = dir / "tovra_repository.sqlite";
    const fs::path queue = dir / "tovra_upload_queue.sqlite";
    writeQueue(queue);
    switch (c.records) {
      case Records::none:
        break;
      case Records::latest:
        writeRecords(records, Version::latest);
        break;
      case Records::newer:
        writeRecords(records, Version::newer);
        break;
      case Records::old:
        writeRecords(records, Version::old);
        break;
      case Records::garbage:
        std::ofstream(records, std::ios::binary) << garbage;
        break;
    }
    std::optional<sqlite::Connection> otherProcess;
    if (c.hold != Hold::none) {
      otherProcess = sqlite::Connection::open(records);
      otherProcess->queryOne("SELECT COUNT(*) FROM AppSession");
      if (c.hold == Hold::writing) otherProcess->exec("BEGIN IMMEDIATE");
    }

    EXPECT_EQ(inspectRecordsDatabase(records, std::chrono::milliseconds(0)), c.age);
    const OneTimeResetOutcome outcome = resetDatabaseFiles(records, queue, now, std::chrono::milliseconds(0));
    otherProcess.reset();

    EXPECT_EQ(outcome.kind, c.kind);
    const std::string aside = c.recordsAside;
    EXPECT_EQ(outcome.recordsKeptAs, aside.empty() ? fs::path() : dir / aside);
    if (c.records == Records::garbage) {
      EXPECT_FALSE(fs::exists(records));
      EXPECT_EQ(readFile(dir / aside), garbage);
    } else if (c.records != Records::none) {
      const fs::path holding = aside.empty() ? records : dir / aside;
      EXPECT_EQ(countRows(holding, "AppSession"), 2);
      if (!aside.empty()) {
        EXPECT_FALSE(fs::exists(records));
        EXPECT_FALSE(fs::exists(records.string() + "-wal"));  // no stale log for the next database
      }
    }
    const fs::path queueHolding = c.queueAside ? dir / "tovra_upload_queue.sqlite.before-reset-20260305T080910Z" : queue;
    EXPECT_EQ(outcome.queueKeptAs, c.queueAside ? queueHolding : fs::path());
    EXPECT_EQ(countRows(queueHolding, "HttpJobs"), 1);
  }
}

}  // namespace
}  // namespace tovra

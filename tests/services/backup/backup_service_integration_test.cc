// The backup service over real SQLite files: a backup is a consistent copy of a database in use, and a
// restore never destroys the database it would replace.
#include "app/services/backup/backup_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/core/async/capture_failure.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/when_all.h"
#include "app/models/app_session.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/pending_restore.h"
#include "app/store/offline/records_database_provider.h"
#include "app/store/migration.h"
#include "app/store/records_database.h"
#include "app/store/records_migrations.h"
#include "tests/services/backup/fake_backup_destination.h"
#include "tests/support/async_helpers.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using testing::FakeBackupDestination;

using testing::readFile;

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::shared_ptr<sqlite::Database> openMigrated(const fs::path& directory) {
  auto database = runUntilComplete(openRecordsDatabase(directory));
  runUntilComplete(migrateRecordsDatabase(database));
  return database;
}

void addSessions(const std::shared_ptr<sqlite::Database>& database, const std::vector<std::string>& apps) {
  RecordsDatabaseProvider records(database);
  for (const auto& app : apps)
    runUntilComplete(records.upsert(models::AppSession{.id = "id-" + app, .appName = app, .startTime = DateTime::local(2026, 1, 5, 9)}));
}

// The sessions of the records database in `directory`, opened and migrated as a start would.
std::vector<std::string> sessionsIn(const fs::path& directory) {
  auto database = openMigrated(directory);
  RecordsDatabaseProvider records(database);
  std::vector<std::string> apps;
  for (const auto& session : runUntilComplete(records.get<models::AppSession>())) apps.push_back(session.appName);
  runUntilComplete(database->close());
  std::sort(apps.begin(), apps.end());
  return apps;
}

// The bytes of a closed records database holding these sessions.
std::string recordsDatabaseBytes(const std::vector<std::string>& apps) {
  testing::TempDir scratch;
  auto database = openMigrated(scratch.path());
  addSessions(database, apps);
  runUntilComplete(database->close());
  return readFile(scratch / std::string(kRecordsDatabaseFileName));
}

// `bytes` (empty: a new database) with `change` made to them, read back as one file with no journal beside it.
std::string changedDatabase(const std::string& bytes, const std::function<void(sqlite::Connection&)>& change) {
  testing::TempDir scratch;
  const fs::path file = scratch / "changed.sqlite";
  writeFile(file, bytes);
  sqlite::Connection connection = sqlite::Connection::open(file);
  change(connection);
  connection.exec("PRAGMA journal_mode=DELETE");
  return readFile(file);
}

std::vector<std::string> fileNames(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(directory)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// `bytes` with one row of each (table, user id) added; a user id of "" leaves the row without one.
std::string withRowsOf(const std::string& bytes, const std::vector<std::pair<std::string, std::string>>& rows) {
  return changedDatabase(bytes, [&rows](sqlite::Connection& connection) {
    int n = 0;
    for (const auto& [table, user] : rows) {
      const sqlite::Value owner = user.empty() ? sqlite::Value(nullptr) : sqlite::Value(user);
      const std::string id = "row-" + std::to_string(++n);
      if (table == "AppSession")
        connection.execute("INSERT INTO AppSession (id, user_id, app_name, start_time) VALUES (?, ?, 'Editor', '2026-01-05T09:00:00.000')",
                           {id, owner});
      else if (table == "HourlyCategoryAggregate")
        connection.execute("INSERT INTO HourlyCategoryAggregate (id, user_id, hour, duration_seconds) VALUES (?, ?, '2026-01-05T09:00:00.000', 900)",
                           {id, owner});
      else if (table == "Task")
        connection.execute("INSERT INTO Task (id, user_id, title) VALUES (?, ?, 'Write')", {id, owner});
      else
        throw std::logic_error(table);
    }
  });
}

// What a restore ended with: none for staged, else the type it was refused with.
Task<std::optional<BackupErrorType>> refusalOf(Task<BackupEntry> restore) {
  Captured<BackupEntry> outcome = co_await captureFailure(std::move(restore));
  if (!outcome.failure) co_return std::nullopt;
  try {
    std::rethrow_exception(outcome.failure);
  } catch (const BackupException& e) {
    co_return e.type();
  }
}

// Whether a start with nobody signed in swapped the staged restore in.
bool appliedAtStart(const fs::path& databases) {
  return runUntilComplete(BackupService::applyPendingRestore(databases)) == PendingRestoreOutcome::Kind::applied;
}

// Sessions the app goes on writing.
Task<void> keepWriting(std::shared_ptr<sqlite::Database> database) {
  RecordsDatabaseProvider records(database);
  for (int i = 0; i < 5; ++i) {
    models::AppSession session{.id = "late-" + std::to_string(i), .appName = "Late", .startTime = DateTime::local(2026, 1, 5, 10)};
    co_await records.upsert(std::move(session));
  }
}

class BackupServiceTest : public ::testing::Test {
 protected:
  fs::path records() const { return databases / std::string(kRecordsDatabaseFileName); }
  fs::path pending() const { return databases / std::string(kPendingRestoreFileName); }
  fs::path kept() const { return databases / std::string(kBeforeRestoreFileName); }
  BackupService service(std::shared_ptr<sqlite::Database> open = nullptr, std::optional<std::string> user = std::nullopt) {
    const fs::path directory = databases;
    return BackupService(*preferences, [directory] { return directory; }, [open] { return open; }, [user] { return user; });
  }
  // The state a run killed while writing leaves: the database with its committed sessions still in the
  // write-ahead log.
  void leaveCrashedDatabase(const fs::path& directory, const std::vector<std::string>& apps) {
    testing::TempDir live;
    auto database = openMigrated(live.path());
    addSessions(database, apps);
    for (const char* suffix : {"", "-wal"})
      fs::copy_file(live / (std::string(kRecordsDatabaseFileName) + suffix),
                    directory / (std::string(kRecordsDatabaseFileName) + suffix), fs::copy_options::overwrite_existing);
    runUntilComplete(database->close());
  }

  testing::ScopedTimeZone zone{"Europe/Berlin"};
  VirtualScheduler clock{DateTime::local(2026, 1, 5, 7, 8, 9).microsecondsSinceEpoch()};
  ScopedScheduler scoped{clock};
  testing::TempDir dir;
  fs::path databases = [this] {
    fs::create_directories(dir / "databases");
    return dir / "databases";
  }();
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::shared_ptr<FakeBackupDestination> destination = std::make_shared<FakeBackupDestination>("dropbox");
};

TEST(BackupFileName, IsTheLocalTimeWithTwoDigitFields) {
  testing::ScopedTimeZone zone{"Europe/Berlin"};
  EXPECT_EQ(BackupService::backupFileName(DateTime::local(2026, 1, 5, 7, 8, 9)), "tovra_backup_20260105_070809.sqlite");
  EXPECT_EQ(BackupService::backupFileName(DateTime::utc(2026, 10, 19, 2, 10, 48)), "tovra_backup_20261019_041048.sqlite");
}

TEST_F(BackupServiceTest, ABackupIsNamedByTheLocalTimeAndRemembersItWithoutAnOffset) {
  auto database = openMigrated(databases);
  const BackupEntry stored = runUntilComplete(service(database).backupNow(destination));
  EXPECT_EQ(stored.name, "tovra_backup_20260105_070809.sqlite");
  EXPECT_EQ(preferences->getString("backup_last_run_dropbox"), "2026-01-05T07:08:09.000");
  EXPECT_EQ(service().lastBackupAt("dropbox"), DateTime::local(2026, 1, 5, 7, 8, 9));
  EXPECT_EQ(service().lastBackupAt("gdrive"), std::nullopt);
  runUntilComplete(database->close());
}

TEST_F(BackupServiceTest, WithoutADatabaseFileThereIsNothingToBackUp) {
  const auto failure = testing::thrown<BackupException>(service().backupNow(destination));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->type(), BackupErrorType::api);
  EXPECT_EQ(failure->message(), "No local database exists yet — nothing to back up");
  EXPECT_TRUE(destination->files.empty());
}

TEST_F(BackupServiceTest, AFailedUploadKeepsTheLastBackupTime) {
  auto database = openMigrated(databases);
  preferences->setString("backup_last_run_dropbox", "2025-12-01T10:00:00.000");
  destination->failure = std::make_exception_ptr(BackupException(BackupErrorType::offline, "no network"));
  EXPECT_TRUE(testing::thrown<BackupException>(service(database).backupNow(destination)));
  EXPECT_EQ(preferences->getString("backup_last_run_dropbox"), "2025-12-01T10:00:00.000");
  runUntilComplete(database->close());
}

// Sessions committed but not yet checkpointed live only in the write-ahead log: a copy of the file
// would lack them while the backup reports success.
TEST_F(BackupServiceTest, ABackupTakenWhileSessionsAreWrittenHoldsEveryCommittedSession) {
  auto database = openMigrated(databases);
  std::vector<std::string> committed;
  for (int i = 0; i < 20; ++i) committed.push_back("App" + std::to_string(100 + i));
  addSessions(database, committed);
  ASSERT_GT(fs::file_size(databases / (std::string(kRecordsDatabaseFileName) + "-wal")), 0u);
  {
    testing::TempDir fileOnly;  // what reading the file alone would have given
    fs::copy_file(records(), fileOnly / std::string(kRecordsDatabaseFileName));
    ASSERT_TRUE(sessionsIn(fileOnly.path()).empty());
  }

  BackupService backups = service(database);
  Task<BackupEntry> backup = backups.backupNow(destination);
  spawn(keepWriting(database), "Test");
  runUntilComplete(std::move(backup));
  testing::settle();
  runUntilComplete(database->close());

  testing::TempDir restored;
  writeFile(restored / std::string(kRecordsDatabaseFileName), destination->files.front().second);
  std::vector<std::string> apps = sessionsIn(restored.path());
  std::erase(apps, "Late");
  EXPECT_EQ(apps, committed);
  for (const auto& name : fileNames(databases)) EXPECT_EQ(name.find("snapshot"), std::string::npos) << name;
}

TEST_F(BackupServiceTest, RestoreStagesTheNewestFileWhateverItsNameAndLeavesTheDatabaseAlone) {
  auto database = openMigrated(databases);
  addSessions(database, {"Current"});
  destination->add("tovra_backup_20251201_100000.sqlite", recordsDatabaseBytes({"Older"}));
  destination->add("notes.sqlite", recordsDatabaseBytes({"Newest"}));

  const BackupEntry restored = runUntilComplete(service(database).restoreLatest(destination));
  EXPECT_EQ(restored.name, "notes.sqlite");
  EXPECT_EQ(readFile(pending()), destination->files.front().second);
  RecordsDatabaseProvider current(database);
  EXPECT_EQ(runUntilComplete(current.get<models::AppSession>()).size(), 1u);
  runUntilComplete(database->close());
}

TEST_F(BackupServiceTest, RestoreRefusesAnEmptyDestinationAndADownloadThatIsNoDatabase) {
  auto emptyFailure = testing::thrown<BackupException>(service().restoreLatest(destination));
  ASSERT_TRUE(emptyFailure);
  EXPECT_EQ(emptyFailure->type(), BackupErrorType::api);
  EXPECT_EQ(emptyFailure->message(), "The destination holds no backups to restore");

  const std::string valid = recordsDatabaseBytes({"Newest"});
  destination->add("tovra_backup_20260101_000000.sqlite", valid.substr(0, valid.size() / 2));
  const auto corrupt = testing::thrown<BackupException>(service().restoreLatest(destination));
  ASSERT_TRUE(corrupt);
  EXPECT_EQ(corrupt->type(), BackupErrorType::notRecordsDatabase);
  EXPECT_TRUE(fileNames(databases).empty());  // nothing staged, nothing left half-written
}

// A file-system failure while staging (a full disk under the check's scratch copy, or here a rename that
// cannot land) used to escape as a bare filesystem error instead of the backup's own.
TEST_F(BackupServiceTest, AFileSystemFailureWhileStagingIsTheBackupsOwnErrorAndLeavesNoDownload) {
  destination->add("tovra_backup_20260101_000000.sqlite", recordsDatabaseBytes({"Newest"}));
  fs::create_directories(pending() / "occupied");  // the staged name is taken by a directory

  const auto failure = testing::thrown<BackupException>(service().restoreLatest(destination));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->type(), BackupErrorType::api);
  EXPECT_EQ(fileNames(databases), std::vector<std::string>{std::string(kPendingRestoreFileName)});  // only the directory
}

// A backup whose records are all another account's (signed up another way on the old machine, a shared
// drive) used to be staged and swapped in: the screens came up empty and the user's records sat only in
// the kept copy. Records without a user id belong to no account and are shown to anyone.
TEST_F(BackupServiceTest, ARestoreIsRefusedWhenItsRecordsAreAllAnotherAccounts) {
  const std::string empty = recordsDatabaseBytes({});
  struct Case {
    const char* what;
    std::optional<std::string> signedIn;
    std::vector<std::pair<std::string, std::string>> rows;  // (table, user id)
    bool staged;
  };
  const Case cases[] = {
      {"rows of the signed-in user", "ada", {{"AppSession", "ada"}, {"HourlyCategoryAggregate", "ada"}}, true},
      {"the user's task beside another's sessions", "ada", {{"AppSession", "bob"}, {"Task", "ada"}}, true},
      {"sessions of another account only", "ada", {{"AppSession", "bob"}, {"Task", "bob"}}, false},
      {"block aggregates of another account only", "ada", {{"HourlyCategoryAggregate", "bob"}}, false},
      {"an empty backup", "ada", {}, true},
      {"rows made without an account", "ada", {{"AppSession", ""}}, true},
      {"rows of an account while nobody is signed in", std::nullopt, {{"AppSession", "bob"}}, false},
      {"rows without an account while nobody is signed in", std::nullopt, {{"AppSession", ""}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(databases);
    fs::create_directories(databases);
    auto database = openMigrated(databases);
    addSessions(database, {"Current"});
    destination->files.clear();
    const std::string backup = withRowsOf(empty, c.rows);
    destination->add("tovra_backup_20260101_000000.sqlite", backup);
    testing::LogCapture log;

    const auto failure = testing::thrown<BackupException>(service(database, c.signedIn).restoreLatest(destination));
    runUntilComplete(database->close());

    if (c.staged) {
      EXPECT_FALSE(failure);
      EXPECT_TRUE(readFile(pending()) == backup);  // bytes: no dump of them on failure
    } else {
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->type(), BackupErrorType::otherAccount);
      EXPECT_EQ(failure->message(), "The newest backup holds only another account's records");
      EXPECT_TRUE(log.has("[BackupService] Downloaded backup tovra_backup_20260101_000000.sqlite not staged"));
      EXPECT_FALSE(fs::exists(pending()));
    }
    // The current records stay, and no download is left behind either way.
    EXPECT_EQ(sessionsIn(databases), std::vector<std::string>{"Current"});
    for (const std::string& name : fileNames(databases))
      EXPECT_TRUE(name.starts_with(kRecordsDatabaseFileName) || name == kPendingRestoreFileName ||
                  name == kPendingRestoreOwnerFileName)
          << name;
  }
}

// Restores from two destinations at once shared one download name: one could check or move the other's
// bytes, report success for them, or find its own download gone.
TEST_F(BackupServiceTest, TwoRestoresAtOnceEachCheckAndStageTheirOwnDownload) {
  const std::string first = withRowsOf(recordsDatabaseBytes({"First"}), {{"AppSession", "ada"}});
  const std::string second = withRowsOf(recordsDatabaseBytes({"Second"}), {{"AppSession", "ada"}});
  const std::string anothers = withRowsOf(recordsDatabaseBytes({"Another"}), {{"AppSession", "bob"}});
  const std::string garbage(64 * 1024, 'x');
  using Refusal = std::optional<BackupErrorType>;
  struct Case {
    const char* what;
    std::string fromDropbox, fromDrive;
    Refusal dropboxRefused, driveRefused;
  };
  const Case cases[] = {
      {"two valid backups", first, second, std::nullopt, std::nullopt},
      {"no database beside a valid one", garbage, second, BackupErrorType::notRecordsDatabase, std::nullopt},
      {"another account's beside the user's", anothers, first, BackupErrorType::otherAccount, std::nullopt},
  };
  auto drive = std::make_shared<FakeBackupDestination>("gdrive");
  BackupService backups = service(nullptr, "ada");
  for (const Case& c : cases) {
    for (int round = 0; round < 5; ++round) {  // the two stagings run side by side on workers
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      fs::remove_all(databases);
      fs::create_directories(databases);
      destination->files.clear();
      drive->files.clear();
      destination->add("tovra_backup_20260101_000000.sqlite", c.fromDropbox);
      drive->add("tovra_backup_20260102_000000.sqlite", c.fromDrive);

      std::vector<Task<Refusal>> restores;
      restores.push_back(refusalOf(backups.restoreLatest(destination)));
      restores.push_back(refusalOf(backups.restoreLatest(drive)));
      const std::vector<Refusal> refused = runUntilComplete(whenAll(std::move(restores)));

      EXPECT_EQ(refused[0], c.dropboxRefused);
      EXPECT_EQ(refused[1], c.driveRefused);
      const std::string staged = readFile(pending());
      EXPECT_TRUE((!c.dropboxRefused && staged == c.fromDropbox) || (!c.driveRefused && staged == c.fromDrive));
      EXPECT_EQ(fileNames(databases), (std::vector<std::string>{std::string(kPendingRestoreOwnerFileName),
                                                                std::string(kPendingRestoreFileName)}));
    }
  }
}

// A restore staged by one account stayed staged over a sign-out and another account's sign-in, and the
// next start applied it over that account's records.
TEST_F(BackupServiceTest, ASignOutOrAnotherAccountsSignInDiscardsTheStagedRestore) {
  const std::string adas = withRowsOf(recordsDatabaseBytes({}), {{"AppSession", "ada"}});
  struct Case {
    const char* what;
    bool ownerRecorded;  // false: staged by an older build
    std::optional<std::string> signedIn;  // none: a sign-out
    bool discarded;
  };
  const Case cases[] = {
      {"the owner signs in again", true, "ada", false},
      {"another account signs in", true, "bob", true},
      {"the owner signs out", true, std::nullopt, true},
      {"an older build's staging, the account of its records signs in", false, "ada", false},
      {"an older build's staging, another account signs in", false, "bob", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(databases);
    fs::create_directories(databases);
    destination->files.clear();
    destination->add("tovra_backup_20260101_000000.sqlite", adas);
    runUntilComplete(service(nullptr, "ada").restoreLatest(destination));
    ASSERT_TRUE(fs::exists(pending()));
    if (!c.ownerRecorded) fs::remove(databases / std::string(kPendingRestoreOwnerFileName));
    testing::LogCapture log;

    runUntilComplete(service().discardStagedRestoreUnlessOwnedBy(c.signedIn));

    EXPECT_EQ(fs::exists(pending()), !c.discarded);
    EXPECT_EQ(log.has("[BackupService] Staged backup restore discarded"), c.discarded);
    if (c.discarded) EXPECT_TRUE(fileNames(databases).empty());
  }
}

// What the next start does with what a restore staged.
TEST_F(BackupServiceTest, APendingRestoreIsSwappedInOnlyWhenItIsARecordsDatabase) {
  const std::string valid = recordsDatabaseBytes({"Restored"});
  using sqlite::Connection;
  const std::string otherTables = changedDatabase("", [](Connection& other) {
    other.exec("CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES ('hello')");
  });
  const std::string unknownVersion = changedDatabase(valid, [](Connection& newer) {
    newer.execute("INSERT INTO MigrationVersions (version) VALUES (29990101000000)");
  });
  // Passes for the current version, yet every session row would be skipped for want of a column.
  const std::string lacksAColumn = changedDatabase(valid, [](Connection& lacking) {
    lacking.exec("ALTER TABLE AppSession DROP COLUMN window_title");
  });
  // Records an older version whose next migration adds a column the file already has: the start
  // would stop at its migrations.
  const std::string failsToMigrate = changedDatabase(valid, [](Connection& older) {
    older.execute("DELETE FROM MigrationVersions WHERE version > 20260916125253");
  });
  // An older backup that migrates cleanly: the project tables and columns arrive at the start.
  const std::string olderBackup = changedDatabase("", [](Connection& old) {
    std::vector<Migration> upToThen;
    for (const Migration& migration : recordsMigrations())
      if (migration.version <= 20260916125253) upToThen.push_back(migration);
    applyMigrations(old, upToThen);
    old.execute("INSERT INTO AppSession (id, app_name, start_time) VALUES ('old-1', 'Restored', '2026-01-05T09:00:00.000')");
  });
  struct Case {
    const char* what;
    std::optional<std::string> staged;
    bool applied;
  };
  const Case cases[] = {
      {"no pending file", std::nullopt, false},
      {"a valid backup", valid, true},
      {"a truncated download", valid.substr(0, valid.size() / 2), false},
      {"a file that is no SQLite database", std::string(4096, 'x'), false},
      {"an SQLite file of other tables", otherTables, false},
      {"a records database of a newer version", unknownVersion, false},
      {"a backup whose table lacks a column", lacksAColumn, false},
      {"a backup that fails to migrate", failsToMigrate, false},
      {"an older backup that migrates", olderBackup, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(databases);
    fs::create_directories(databases);
    leaveCrashedDatabase(databases, {"Current"});
    if (c.staged) writeFile(pending(), *c.staged);
    testing::LogCapture log;

    EXPECT_EQ(appliedAtStart(databases), c.applied);

    EXPECT_FALSE(fs::exists(pending()));
    for (const std::string& name : fileNames(databases)) EXPECT_EQ(name.find("scratch"), std::string::npos) << name;
    if (c.applied) {
      EXPECT_FALSE(fs::exists(records().string() + "-wal"));  // no stale log to replay into the new file
      EXPECT_FALSE(fs::exists(records().string() + "-shm"));
      EXPECT_EQ(sessionsIn(databases), std::vector<std::string>{"Restored"});
      // The database it replaced is kept whole, log included.
      testing::TempDir keptCopy;
      fs::copy_file(kept(), keptCopy / std::string(kRecordsDatabaseFileName));
      EXPECT_EQ(sessionsIn(keptCopy.path()), std::vector<std::string>{"Current"});
    } else {
      // Its own log included: the committed session is still there.
      EXPECT_EQ(sessionsIn(databases), std::vector<std::string>{"Current"});
      EXPECT_FALSE(fs::exists(kept()));
    }
    if (c.staged && !c.applied) {
      const fs::path rejected = databases / "tovra_restore_rejected-20260105_070809.sqlite";
      EXPECT_EQ(readFile(rejected), *c.staged);
      EXPECT_TRUE(log.has("[BackupService] Pending backup restore rejected"));
    }
  }
}

// A process that died while checking a restore left its scratch copy, log and all: the next start
// removes it, whether or not a restore is staged, and nothing else.
TEST_F(BackupServiceTest, ScratchCopiesOfACheckThatDiedAreRemovedAtTheNextStart) {
  const std::string valid = recordsDatabaseBytes({"Restored"});
  struct Case {
    const char* what;
    std::vector<std::string> leftovers;
    bool staged;
  };
  const Case cases[] = {
      {"a copy alone", {"tovra_restore_scratch-Ab12Cd.sqlite"}, false},
      {"a copy with its log", {"tovra_restore_scratch-Ab12Cd.sqlite", "tovra_restore_scratch-Ab12Cd.sqlite-wal",
                               "tovra_restore_scratch-Ab12Cd.sqlite-shm"}, false},
      {"a journal whose copy went", {"tovra_restore_scratch-Zz99Yy.sqlite-journal"}, false},
      {"two copies and a staged restore", {"tovra_restore_scratch-Ab12Cd.sqlite", "tovra_restore_scratch-Ef34Gh.sqlite",
                                           "tovra_restore_scratch-Ef34Gh.sqlite-journal"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(databases);
    fs::create_directories(databases);
    leaveCrashedDatabase(databases, {"Current"});
    for (const std::string& name : c.leftovers) writeFile(databases / name, valid);
    // Not a scratch copy, though its name comes close.
    writeFile(databases / "tovra_restore_scratch.txt", "notes");
    if (c.staged) writeFile(pending(), valid);
    testing::LogCapture log;

    EXPECT_EQ(appliedAtStart(databases), c.staged);

    for (const std::string& name : fileNames(databases)) EXPECT_EQ(name.find("scratch-"), std::string::npos) << name;
    EXPECT_TRUE(fs::exists(databases / "tovra_restore_scratch.txt"));
    EXPECT_TRUE(log.has("[BackupService] Removed "));
    EXPECT_EQ(sessionsIn(databases), std::vector<std::string>{c.staged ? "Restored" : "Current"});
  }
}

// A copy of Tovra still closing (or a second one running) writes to the database: swapped under it, it
// would go on writing to the kept file and its last close would delete the new database's log by name.
TEST_F(BackupServiceTest, APendingRestoreWaitsForTheNextStartWhileAnotherProcessHoldsTheDatabase) {
  const std::string valid = recordsDatabaseBytes({"Restored"});
  enum class Hold { none, writing, idle };
  struct Case {
    const char* what;
    Hold hold;
    bool applied;
  };
  const Case cases[] = {
      {"another process writes to the database", Hold::writing, false},
      // A copy that is closing has it open between its last writes: its close would unlink the new log.
      {"another process has it open, idle between writes", Hold::idle, false},
      {"nobody holds the database", Hold::none, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(databases);
    fs::create_directories(databases);
    leaveCrashedDatabase(databases, {"Current"});
    writeFile(pending(), valid);
    std::optional<sqlite::Connection> otherProcess;
    if (c.hold != Hold::none) {
      otherProcess = sqlite::Connection::open(records());
      otherProcess->queryOne("SELECT COUNT(*) FROM AppSession");
      if (c.hold == Hold::writing) otherProcess->exec("BEGIN IMMEDIATE");
    }
    testing::LogCapture log;

    EXPECT_EQ(appliedAtStart(databases), c.applied);

    if (c.hold == Hold::writing) otherProcess->exec("ROLLBACK");
    otherProcess.reset();
    if (c.applied) {
      EXPECT_FALSE(fs::exists(pending()));
      EXPECT_EQ(sessionsIn(databases), std::vector<std::string>{"Restored"});
    } else {
      EXPECT_TRUE(readFile(pending()) == valid);  // still staged, for the next start
      EXPECT_FALSE(fs::exists(kept()));
      EXPECT_EQ(sessionsIn(databases), std::vector<std::string>{"Current"});
      EXPECT_TRUE(log.has("[BackupService] Pending backup restore postponed; the next start applies it"));
      // The next start, with the other process gone, applies it.
      EXPECT_TRUE(appliedAtStart(databases));
      EXPECT_EQ(sessionsIn(databases), std::vector<std::string>{"Restored"});
    }
  }
}

// A start killed part-way through the swap: the next start finishes it and loses nothing kept.
TEST_F(BackupServiceTest, AnInterruptedSwapIsFinishedByTheNextStart) {
  const std::string valid = recordsDatabaseBytes({"Restored"});

  // Killed after the current database was kept, before the staged file moved in.
  leaveCrashedDatabase(databases, {"Current"});
  appliedAtStart(databases);  // nothing staged: nothing moves
  {
    sqlite::Connection settle = sqlite::Connection::open(records());
    settle.exec("PRAGMA journal_mode=DELETE");
  }
  fs::rename(records(), kept());
  writeFile(pending(), valid);
  EXPECT_TRUE(appliedAtStart(databases));
  EXPECT_EQ(sessionsIn(databases), std::vector<std::string>{"Restored"});
  testing::TempDir keptCopy;
  fs::copy_file(kept(), keptCopy / std::string(kRecordsDatabaseFileName));
  EXPECT_EQ(sessionsIn(keptCopy.path()), std::vector<std::string>{"Current"});

  // Killed after a damaged database was moved away without its log: that log must not reach the
  // restored file.
  fs::remove_all(databases);
  fs::create_directories(databases);
  leaveCrashedDatabase(databases, {"Damaged"});
  fs::remove(records());
  writeFile(pending(), valid);
  EXPECT_TRUE(appliedAtStart(databases));
  EXPECT_EQ(sessionsIn(databases), std::vector<std::string>{"Restored"});
  sqlite::Connection check = sqlite::Connection::open(records(), sqlite::OpenMode::readOnly);
  EXPECT_EQ(sqlite::asText(check.query("PRAGMA integrity_check").at(0).at(0)), "ok");
}

}  // namespace
}  // namespace tovra

// The data page's backup operations against stand-in drives: connecting with a token, backing up,
// restoring, and the toast each one ends with, failures of any kind included.
#include "app/services/settings/backup_actions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/sqlite/sqlite.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/backup/backup_controller.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/pending_restore.h"
#include "app/store/records_database.h"
#include "tests/services/backup/fake_backup_destination.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using testing::FakeBackupDestination;

class BackupActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A records database as the app leaves it, so that a restored copy passes the check.
    auto database = runUntilComplete(openRecordsDatabase(dir.path()));
    runUntilComplete(migrateRecordsDatabase(database));
    runUntilComplete(database->close());
    controller = std::make_shared<BackupController>(BackupController::Destinations{dropbox, icloud}, service);
  }
  static BackupDestinationRow row(const std::string& id) {
    for (const auto& r : backupDestinationRows())
      if (r.providerId == id) return r;
    throw std::logic_error(id);
  }
  static AskToken answering(std::optional<std::string> answer) {
    return [answer]() -> Task<std::optional<std::string>> { co_return answer; };
  }
  bool pendingRestoreWritten() const { return fs::exists(dir / std::string(kPendingRestoreFileName)); }

  testing::ScopedTimeZone zone{"Europe/Berlin"};
  VirtualScheduler clock{DateTime::local(2026, 1, 5, 7, 8, 9).microsecondsSinceEpoch()};
  ScopedScheduler scoped{clock};
  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::shared_ptr<BackupService> service =
      std::make_shared<BackupService>(*preferences, [path = dir.path()] { return path; });
  std::shared_ptr<FakeBackupDestination> dropbox = std::make_shared<FakeBackupDestination>("dropbox");
  std::shared_ptr<FakeBackupDestination> icloud = std::make_shared<FakeBackupDestination>("icloud");
  std::shared_ptr<BackupController> controller;
  testing::LogCapture logs;
};

TEST_F(BackupActionsTest, ABlankOrCancelledTokenConnectsNothingAndARefusedOneSaysSo) {
  for (auto answer : {std::optional<std::string>(), std::optional<std::string>("   ")}) {
    EXPECT_FALSE(runUntilComplete(connectBackupDestination(controller, row("dropbox"), answering(answer))).has_value());
    EXPECT_FALSE(controller->state().of("dropbox").connected);
  }
  std::optional<ToastRequest> refused =
      runUntilComplete(connectBackupDestination(controller, row("dropbox"), answering("bad")));
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->variant, AppToastVariant::error);
  EXPECT_EQ(refused->message, "Could not connect \u2014 check the token and try again.");

  // The pasted token is trimmed before it is checked.
  EXPECT_FALSE(runUntilComplete(connectBackupDestination(controller, row("dropbox"), answering("  good \n"))).has_value());
  EXPECT_TRUE(controller->state().of("dropbox").connected);

  bool asked = false;
  std::optional<ToastRequest> icloudToast = runUntilComplete(connectBackupDestination(
      controller, row("icloud"), [&asked]() -> Task<std::optional<std::string>> {
        asked = true;
        co_return std::nullopt;
      }));
  EXPECT_FALSE(asked);
  ASSERT_TRUE(icloudToast.has_value());
  EXPECT_EQ(icloudToast->message, "iCloud Drive is not available on this machine.");
}

TEST_F(BackupActionsTest, BackUpAndRestoreEndInTheirToasts) {
  runUntilComplete(connectBackupDestination(controller, row("dropbox"), answering("good")));
  const ToastRequest backedUp = runUntilComplete(runBackupNow(controller, row("dropbox")));
  EXPECT_EQ(backedUp.variant, AppToastVariant::success);
  EXPECT_EQ(backedUp.message, "Backup uploaded to Dropbox.");
  EXPECT_EQ(dropbox->files.size(), 1u);

  const ToastRequest restored = runUntilComplete(runRestoreLatest(controller, row("dropbox")));
  EXPECT_EQ(restored.variant, AppToastVariant::info);
  EXPECT_EQ(restored.message, "Backup downloaded \u2014 restart Tovra to finish restoring.");
  EXPECT_TRUE(pendingRestoreWritten());
  EXPECT_FALSE(controller->state().of("dropbox").busy);
}

TEST_F(BackupActionsTest, FailuresOfAnyTypeEndInTheFailureToastAndAWarning) {
  runUntilComplete(connectBackupDestination(controller, row("dropbox"), answering("good")));
  struct Case { std::exception_ptr failure; };
  const Case cases[] = {
      {std::make_exception_ptr(BackupException(BackupErrorType::offline, "no answer"))},
      {std::make_exception_ptr(std::runtime_error("disk went away"))},
  };
  for (const Case& c : cases) {
    dropbox->failure = c.failure;
    const ToastRequest toast = runUntilComplete(runBackupNow(controller, row("dropbox")));
    EXPECT_EQ(toast.variant, AppToastVariant::error);
    EXPECT_EQ(toast.message, "Backup failed \u2014 check your connection and try again.");
    EXPECT_FALSE(controller->state().of("dropbox").busy);
  }
  EXPECT_TRUE(logs.has("[DataSettings] Backup to dropbox failed | disk went away"));

  dropbox->failure = std::make_exception_ptr(std::runtime_error("socket closed"));
  EXPECT_EQ(runUntilComplete(runRestoreLatest(controller, row("dropbox"))).message,
            "Restore failed \u2014 no backup could be downloaded.");
  EXPECT_TRUE(logs.has("[DataSettings] Restore from dropbox failed | socket closed"));
}

TEST_F(BackupActionsTest, RestoringWithoutBackupsWritesNoFile) {
  runUntilComplete(connectBackupDestination(controller, row("dropbox"), answering("good")));
  const ToastRequest toast = runUntilComplete(runRestoreLatest(controller, row("dropbox")));
  EXPECT_EQ(toast.message, "Restore failed \u2014 no backup could be downloaded.");
  EXPECT_FALSE(pendingRestoreWritten());
}

// Restored, it would have left the screens empty after the restart, and nothing said why.
TEST_F(BackupActionsTest, ARestoreOfAnotherAccountsBackupSaysSoAndStagesNothing) {
  testing::TempDir other;
  {
    auto database = runUntilComplete(openRecordsDatabase(other.path()));
    runUntilComplete(migrateRecordsDatabase(database));
    runUntilComplete(database->close());
    sqlite::Connection connection = sqlite::Connection::open(other / std::string(kRecordsDatabaseFileName));
    connection.exec("INSERT INTO AppSession (id, user_id, app_name) VALUES ('s1', 'bob', 'Editor')");
    connection.exec("PRAGMA journal_mode=DELETE");
  }
  dropbox->add("tovra_backup_20260101_000000.sqlite", testing::readFile(other / std::string(kRecordsDatabaseFileName)));
  auto signedInAsAda = std::make_shared<BackupService>(
      *preferences, [path = dir.path()] { return path; }, nullptr, [] { return std::optional<std::string>("ada"); });
  auto adasController = std::make_shared<BackupController>(BackupController::Destinations{dropbox}, signedInAsAda);

  const ToastRequest toast = runUntilComplete(runRestoreLatest(adasController, row("dropbox")));

  EXPECT_EQ(toast.variant, AppToastVariant::error);
  EXPECT_EQ(toast.message,
            "Not restored \u2014 this backup belongs to another account. Your current records stay as they are.");
  EXPECT_FALSE(pendingRestoreWritten());
  EXPECT_FALSE(adasController->state().of("dropbox").busy);
}

// A download that fails its check used to end in "no backup could be downloaded", though one was: the
// user could not tell a damaged file from a newer version's, which updating Tovra makes usable.
TEST_F(BackupActionsTest, ARestoreOfABackupThatFailsItsCheckSaysWhyItCannotBeUsed) {
  const std::string current = testing::readFile(dir / std::string(kRecordsDatabaseFileName));
  auto changed = [&current](const char* sql) {
    testing::TempDir scratch;
    const fs::path file = scratch / "changed.sqlite";
    std::ofstream(file, std::ios::binary) << current;
    sqlite::Connection connection = sqlite::Connection::open(file);
    connection.exec(sql);
    connection.exec("PRAGMA journal_mode=DELETE");
    return testing::readFile(file);
  };
  struct Case {
    const char* what;
    std::string backup;
    const char* toast;
  };
  const Case cases[] = {
      {"no database at all", std::string(8192, 'x'),
       "Not restored \u2014 the newest backup is not a Tovra database, or it is damaged. Your current records stay as they are."},
      {"another program's database", changed("CREATE TABLE notes(text TEXT); DROP TABLE AppSession"),
       "Not restored \u2014 the newest backup is not a Tovra database, or it is damaged. Your current records stay as they are."},
      {"a newer version's database", changed("INSERT INTO MigrationVersions (version) VALUES (29990101000000)"),
       "Not restored \u2014 the newest backup comes from a newer version of Tovra. Update Tovra to restore it. Your current "
       "records stay as they are."},
      {"another account's records", changed("INSERT INTO AppSession (id, user_id, app_name) VALUES ('s1', 'bob', 'Editor')"),
       "Not restored \u2014 this backup belongs to another account. Your current records stay as they are."},
  };
  auto signedInAsAda = std::make_shared<BackupService>(
      *preferences, [path = dir.path()] { return path; }, nullptr, [] { return std::optional<std::string>("ada"); });
  auto adasController = std::make_shared<BackupController>(BackupController::Destinations{dropbox}, signedInAsAda);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dropbox->files.clear();
    dropbox->add("tovra_backup_20260101_000000.sqlite", c.backup);

    const ToastRequest toast = runUntilComplete(runRestoreLatest(adasController, row("dropbox")));

    EXPECT_EQ(toast.variant, AppToastVariant::error);
    EXPECT_EQ(toast.message, c.toast);
    EXPECT_FALSE(pendingRestoreWritten());
  }
}

TEST_F(BackupActionsTest, BackingUpBeforeAnyDatabaseExistsFails) {
  fs::remove(dir / std::string(kRecordsDatabaseFileName));
  runUntilComplete(connectBackupDestination(controller, row("dropbox"), answering("good")));
  EXPECT_EQ(runUntilComplete(runBackupNow(controller, row("dropbox"))).variant, AppToastVariant::error);
  EXPECT_TRUE(dropbox->files.empty());
}

}  // namespace
}  // namespace tovra

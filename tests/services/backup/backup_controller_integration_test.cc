// The controller's state tells the truth about each destination: restored at creation, busy only while
// an operation runs, disconnected at once when a destination turns out unauthorized.
#include "app/services/backup/backup_controller.h"

#include <gtest/gtest.h>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/backup/backup_exception.h"
#include "app/store/records_database.h"
#include "tests/services/backup/fake_backup_destination.h"
#include "tests/support/async_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using testing::FakeBackupDestination;

class BackupControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto records = runUntilComplete(openRecordsDatabase(dir.path()));
    runUntilComplete(migrateRecordsDatabase(records));
    runUntilComplete(records->close());
    controller = std::make_shared<BackupController>(BackupController::Destinations{dropbox, gdrive, icloud}, service);
  }
  BackupDestinationState stateOf(const std::string& id) const { return controller->state().of(id); }

  testing::ScopedTimeZone zone{"Europe/Berlin"};
  VirtualScheduler clock{DateTime::local(2026, 1, 5, 7, 8, 9).microsecondsSinceEpoch()};
  ScopedScheduler scoped{clock};
  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::shared_ptr<BackupService> service =
      std::make_shared<BackupService>(*preferences, [path = dir.path()] { return path; });
  std::shared_ptr<FakeBackupDestination> dropbox = std::make_shared<FakeBackupDestination>("dropbox");
  std::shared_ptr<FakeBackupDestination> gdrive = std::make_shared<FakeBackupDestination>("gdrive");
  std::shared_ptr<FakeBackupDestination> icloud = std::make_shared<FakeBackupDestination>("icloud");
  std::shared_ptr<BackupController> controller;
};

TEST_F(BackupControllerTest, RestoresEachDestinationAndGoesOnPastOneThatFails) {
  EXPECT_EQ(controller->state().destinations.size(), 3u);
  EXPECT_EQ(stateOf("dropbox"), BackupDestinationState{});
  dropbox->connected = true;
  dropbox->accountName = "Ada";
  gdrive->stateUnreadable = true;
  preferences->setString("backup_last_run_dropbox", "2026-01-04T20:00:00.000");
  preferences->setString("backup_last_run_icloud", "2026-01-03T20:00:00.000");
  testing::LogCapture log;

  runUntilComplete(controller->restoreStates());

  EXPECT_EQ(stateOf("dropbox"), (BackupDestinationState{true, "Ada", DateTime::local(2026, 1, 4, 20), false}));
  EXPECT_EQ(stateOf("gdrive"), BackupDestinationState{});
  EXPECT_TRUE(log.has("[BackupProvider] Restoring gdrive backup connection failed | keyring locked"));
  EXPECT_EQ(stateOf("icloud"), (BackupDestinationState{false, std::nullopt, DateTime::local(2026, 1, 3, 20), false}));
  EXPECT_EQ(stateOf("onedrive"), BackupDestinationState{});  // not in the map: the default
}

TEST_F(BackupControllerTest, ConnectPublishesWhatTheDestinationSays) {
  dropbox->accountName = "Ada";
  EXPECT_TRUE(runUntilComplete(controller->connect("dropbox", "good")));
  EXPECT_EQ(stateOf("dropbox"), (BackupDestinationState{true, "Ada", std::nullopt, false}));

  EXPECT_FALSE(runUntilComplete(controller->connect("dropbox", "bad")));
  EXPECT_EQ(stateOf("dropbox"), BackupDestinationState{});

  testing::LogCapture log;
  gdrive->failure = std::make_exception_ptr(BackupException(BackupErrorType::offline, "no network"));
  EXPECT_FALSE(runUntilComplete(controller->connect("gdrive", "good")));
  EXPECT_TRUE(log.has("[BackupProvider] Backup connect failed for gdrive | BackupException(offline): no network"));
  EXPECT_FALSE(stateOf("gdrive").connected);

  const BackupState before = controller->state();
  EXPECT_FALSE(runUntilComplete(controller->connect("nowhere", "good")));
  EXPECT_EQ(controller->state(), before);
}

TEST_F(BackupControllerTest, ABackupIsBusyOnlyWhileItRunsAndSetsTheLastBackupTime) {
  dropbox->connected = true;
  dropbox->uploadGate.emplace();
  spawn([](std::shared_ptr<BackupController> c) -> Task<void> { co_await c->backupNow("dropbox"); }(controller), "Test");
  testing::settle();
  EXPECT_TRUE(stateOf("dropbox").busy);
  EXPECT_FALSE(stateOf("gdrive").busy);

  dropbox->uploadGate->complete();
  testing::settle();
  EXPECT_FALSE(stateOf("dropbox").busy);
  EXPECT_EQ(stateOf("dropbox").lastBackupAt, DateTime::local(2026, 1, 5, 7, 8, 9));
}

TEST_F(BackupControllerTest, AFailedOperationClearsBusyAndReachesTheCaller) {
  runUntilComplete(controller->connect("dropbox", "good"));
  preferences->setString("backup_last_run_dropbox", "2025-12-01T10:00:00.000");
  runUntilComplete(controller->restoreStates());

  dropbox->failure = std::make_exception_ptr(BackupException(BackupErrorType::api, "Dropbox API error 507"));
  EXPECT_TRUE(testing::thrown<BackupException>(controller->backupNow("dropbox")));
  EXPECT_EQ(stateOf("dropbox"), (BackupDestinationState{true, std::nullopt, DateTime::local(2025, 12, 1, 10), false}));

  const auto unknown = testing::thrown<BackupException>(controller->restoreLatest("nowhere"));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->type(), BackupErrorType::api);
  EXPECT_EQ(unknown->message(), "Unknown backup destination");
}

TEST_F(BackupControllerTest, AnUnauthorizedDestinationShowsDisconnectedAtOnce) {
  dropbox->accountName = "Ada";
  runUntilComplete(controller->connect("dropbox", "good"));
  dropbox->failure = std::make_exception_ptr(BackupException(BackupErrorType::unauthorized, "Dropbox authorization was revoked"));
  EXPECT_TRUE(testing::thrown<BackupException>(controller->restoreLatest("dropbox")));
  EXPECT_EQ(stateOf("dropbox"), BackupDestinationState{});
}

TEST_F(BackupControllerTest, DisconnectKeepsOnlyTheLastBackupTime) {
  dropbox->accountName = "Ada";
  runUntilComplete(controller->connect("dropbox", "good"));
  preferences->setString("backup_last_run_dropbox", "2025-12-01T10:00:00.000");
  runUntilComplete(controller->disconnect("dropbox"));
  EXPECT_FALSE(dropbox->connected);
  EXPECT_EQ(stateOf("dropbox"), (BackupDestinationState{false, std::nullopt, DateTime::local(2025, 12, 1, 10), false}));
  runUntilComplete(controller->disconnect("nowhere"));
}

}  // namespace
}  // namespace tovra

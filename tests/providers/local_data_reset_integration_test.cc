// Clearing the local data: a new, empty repository that every reader takes, tracking stopped, a
// pending restore applied, and one clearing for confirmations that overlap.
#include "app/providers/local_data_reset.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/async/spawn.h"
#include "app/models/app_session.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/backup/backup_service.h"
#include "app/services/backup/pending_restore.h"
#include "app/services/tracking/tracking_service.h"
#include "app/store/offline/records_database_provider.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

class LocalDataResetTest : public testing::ProviderGraphTest {
 protected:
  LocalDataResetTest() {
    configure();
    // The configure after the clearing uses the built-in address: here, the test's backend.
    AppConfig config = AppConfig::instance();
    config.supabaseUrl = backend.baseUrl();
    config.supabaseAnonKey = testing::kClientKey;
    AppConfig::replaceForTesting(config);
  }
  std::vector<models::AppSession> localSessions() {
    return runUntilComplete(repository().get<models::AppSession>(ReadPolicy::localOnly));
  }
};

TEST_F(LocalDataResetTest, ClearingStopsTrackingAndLeavesEveryReaderOnTheNewEmptyRepository) {
  signUp();
  runUntilComplete(graph().read(trackingStateProvider.notifier()).toggleTracking());
  testing::settle();
  ASSERT_TRUE(graph().read(trackingStateProvider));
  ASSERT_FALSE(localSessions().empty());
  const std::shared_ptr<AppRepository> before = graph().read(appRepositoryProvider);
  const std::shared_ptr<TrackingService> serviceBefore = graph().read(trackingServiceProvider);
  auto tracking = graph().listen(trackingStateProvider, [](bool, bool) {});

  runUntilComplete(graph().read(localDataResetProvider)->clear());
  testing::settle();

  const std::shared_ptr<AppRepository> after = graph().read(appRepositoryProvider);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, AppRepository::sharedInstance());
  EXPECT_NE(graph().read(trackingServiceProvider), serviceBefore);  // made anew over the new repository
  EXPECT_FALSE(serviceBefore->isSampling());
  EXPECT_FALSE(graph().read(trackingStateProvider));
  EXPECT_TRUE(localSessions().empty());
}

TEST_F(LocalDataResetTest, AClearingWhoseFileMoveFailsLeavesAWorkingRepositoryWithTheRecords) {
  const std::string user = signUp();
  runUntilComplete(repository().upsert(models::AppSession{.id = "kept", .userId = user, .appName = "Editor",
                                                          .startTime = DateTime::local(2026, 3, 4, 9)}));
  // The copy's place is taken by a folder with something in it: the move cannot happen.
  const fs::path keptCopy = repository().databasesDirectory() / "tovra_repository.before-clear.sqlite";
  fs::create_directories(keptCopy);
  std::ofstream(keptCopy / "note.txt") << "in the way";
  const std::shared_ptr<AppRepository> before = graph().read(appRepositoryProvider);

  EXPECT_THROW(runUntilComplete(graph().read(localDataResetProvider)->clear()), fs::filesystem_error);
  testing::settle();

  const std::shared_ptr<AppRepository> after = graph().read(appRepositoryProvider);
  ASSERT_TRUE(after);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, AppRepository::sharedInstance());
  // Nothing was cleared, and it reads and writes as before.
  const auto sessions = localSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].id, "kept");
  runUntilComplete(repository().upsert(models::AppSession{.id = "after", .userId = user, .appName = "Editor",
                                                          .startTime = DateTime::local(2026, 3, 4, 10)}));
  EXPECT_EQ(localSessions().size(), 2u);
}

TEST_F(LocalDataResetTest, TwoConfirmationsWhileItRunsClearOnce) {
  const int refreshes = graph().read(dashboardRefreshProvider);
  auto reset = graph().read(localDataResetProvider);
  int finished = 0;
  auto confirm = [](std::shared_ptr<LocalDataReset> r, int* done) -> Task<void> {
    co_await r->clear();
    ++*done;
  };
  spawn(confirm(reset, &finished), "Test");
  spawn(confirm(reset, &finished), "Test");
  testing::settle();
  ASSERT_EQ(finished, 2);
  EXPECT_EQ(graph().read(dashboardRefreshProvider), refreshes + 1);
  EXPECT_FALSE(reset->running());
}

TEST_F(LocalDataResetTest, APendingRestoreIsAppliedByTheClearing) {
  // A backup of another machine's records, downloaded and waiting for the next configure.
  testing::TempDir scratch;
  {
    auto database = runUntilComplete(openRecordsDatabase(scratch.path()));
    runUntilComplete(migrateRecordsDatabase(database));
    RecordsDatabaseProvider records(database);
    runUntilComplete(records.upsert(
        models::AppSession{.id = "restored", .appName = "Restored", .startTime = DateTime::local(2026, 3, 4, 9)}));
    runUntilComplete(database->close());
  }
  // As start-up sets it, with nobody to wait for.
  AppRepository::environment().applyPendingRestore = [](std::filesystem::path directory) -> Task<bool> {
    co_return co_await BackupService::applyPendingRestore(directory) == PendingRestoreOutcome::Kind::applied;
  };
  fs::copy_file(scratch / std::string(kRecordsDatabaseFileName),
                repository().databasesDirectory() / std::string(kPendingRestoreFileName));
  ASSERT_TRUE(localSessions().empty());

  runUntilComplete(graph().read(localDataResetProvider)->clear());

  const auto sessions = localSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].appName, "Restored");
  EXPECT_FALSE(fs::exists(repository().databasesDirectory() / std::string(kPendingRestoreFileName)));
}

}  // namespace
}  // namespace tovra

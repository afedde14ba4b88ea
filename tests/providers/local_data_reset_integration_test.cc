// Clearing the local data: a new, empty repository that every reader takes, tracking as it was before,
// a pending restore applied, and one clearing for confirmations that overlap.
#include "app/providers/local_data_reset.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/async/spawn.h"
#include "app/models/app_session.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/service_providers.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/aggregation/daily_summary_catch_up.h"
#include "app/services/analytics/daily_usage_reporter.h"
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

// The clearing makes a new tracking service over the new repository; only the dashboard's first frame
// used to start one, so tracking stopped until the next start.
TEST_F(LocalDataResetTest, TrackingGoesOnOverTheNewRecordsAsItWasBefore) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    bool tracking;  // before the clearing
  };
  const Case cases[] = {{"tracking on", true}, {"switched off by the user", false}};
  signUp();
  // As the root view keeps them: made anew over the new repository, and running.
  auto catchUpAlive = graph().listen(dailySummaryCatchUpProvider, [](const auto&, const auto&) {});
  auto reporterAlive = graph().listen(dailyUsageReporterProvider, [](const auto&, const auto&) {});
  bool shown = false;  // the rail's dot
  auto dot = graph().listen(trackingStateProvider, [&shown](bool, bool next) { shown = next; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (graph().read(trackingStateProvider) != c.tracking)
      runUntilComplete(graph().read(trackingStateProvider.notifier()).toggleTracking());
    testing::settle();
    ASSERT_EQ(graph().read(trackingStateProvider), c.tracking);
    const std::shared_ptr<AppRepository> before = graph().read(appRepositoryProvider);
    const std::shared_ptr<TrackingService> serviceBefore = graph().read(trackingServiceProvider);
    const std::shared_ptr<DailySummaryCatchUp> catchUpBefore = graph().read(dailySummaryCatchUpProvider);
    const std::shared_ptr<DailyUsageReporter> reporterBefore = graph().read(dailyUsageReporterProvider);

    runUntilComplete(graph().read(localDataResetProvider)->clear());
    testing::settle();
    const DateTime cleared = DateTime::now();
    const int samplesBefore = runner.samples;
    for (int i = 0; i < 12; ++i) {
      clock.advance(5s);
      testing::settle();
    }

    const std::shared_ptr<AppRepository> after = graph().read(appRepositoryProvider);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, AppRepository::sharedInstance());
    EXPECT_NE(graph().read(trackingServiceProvider), serviceBefore);  // made anew over the new repository
    EXPECT_FALSE(serviceBefore->isSampling());
    EXPECT_EQ(graph().read(trackingServiceProvider)->isSampling(), c.tracking);
    EXPECT_EQ(graph().read(trackingStateProvider), c.tracking);
    EXPECT_EQ(shown, c.tracking);
    EXPECT_EQ(TrackingStateNotifier::switchedOn(*preferences), c.tracking);
    EXPECT_EQ(runner.samples > samplesBefore, c.tracking);
    // The rest that ran over the old repository runs over the new one.
    EXPECT_TRUE(after->uploadQueue().isRunning());
    EXPECT_NE(graph().read(dailySummaryCatchUpProvider), catchUpBefore);
    EXPECT_NE(graph().read(dailyUsageReporterProvider), reporterBefore);

    // The minute after the clearing is stored in the new records.
    if (c.tracking) runUntilComplete(graph().read(trackingStateProvider.notifier()).toggleTracking());
    testing::settle();
    const auto sessions = localSessions();
    if (!c.tracking) {
      EXPECT_TRUE(sessions.empty());
      continue;
    }
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].appName, "Code");
    EXPECT_GE(sessions[0].startTime.microsecondsSinceEpoch(), cleared.microsecondsSinceEpoch());
    ASSERT_TRUE(sessions[0].durationSeconds);
    EXPECT_GE(*sessions[0].durationSeconds, 55);
  }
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

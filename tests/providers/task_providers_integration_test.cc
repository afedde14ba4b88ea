// The task providers and the sync coordinators of the provider graph, over a scratch repository.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/data_providers.h"
#include "app/providers/root_keep_alive.h"
#include "app/providers/service_providers.h"
#include "app/providers/task_sync_coordinator_providers.h"
#include "app/providers/theme_state_notifier.h"
#include "app/services/integrations/integration_catalogue.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/recording_sync_integration.h"

namespace tovra {
namespace {

using models::Task;
using namespace std::chrono_literals;

class TaskProvidersTest : public testing::ProviderGraphTest {
 protected:
  TaskProvidersTest() {
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);  // nothing to upload
    configure();
  }

  void store(Task task) { runUntilComplete(repository().upsert(std::move(task))); }
  void store(const char* id, const char* status, DateTime start, DateTime end) {
    store(Task{.id = id, .title = id, .status = status, .scheduledStart = start, .scheduledEnd = end});
  }
  template <class P>
  auto await(const P& provider) {
    return runUntilComplete(graph().read(provider.future()));
  }
  static std::vector<std::string> ids(const std::vector<Task>& tasks) {
    std::vector<std::string> out;
    for (const Task& t : tasks) out.push_back(*t.id);
    return out;
  }
  void refresh() {
    graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
    testing::settle();
  }
};

TEST_F(TaskProvidersTest, ADaysTasksOverlapItsLocalMidnightToMidnight) {
  store("ends-at-midnight", "scheduled", DateTime::local(2026, 3, 4, 23, 0), DateTime::local(2026, 3, 5));
  store("across-midnight", "scheduled", DateTime::local(2026, 3, 4, 23, 0), DateTime::local(2026, 3, 5, 1, 0));
  store("in-the-day", "completed", DateTime::local(2026, 3, 5, 9, 0), DateTime::local(2026, 3, 5, 10, 0));
  store("next-day", "scheduled", DateTime::local(2026, 3, 6), DateTime::local(2026, 3, 6, 1, 0));

  EXPECT_EQ(ids(await(tasksForDayProvider(DateTime::local(2026, 3, 5, 15, 30)))),
            (std::vector<std::string>{"across-midnight", "in-the-day"}));
  EXPECT_EQ(ids(await(tasksForRangeProvider(DateRange{DateTime::local(2026, 3, 5, 9, 0), DateTime::local(2026, 3, 7)}))),
            (std::vector<std::string>{"in-the-day", "next-day"}));
}

TEST_F(TaskProvidersTest, EveryTaskProviderReadsAgainOnRefresh) {
  const DateTime day = DateTime::local(2026, 3, 5);
  EXPECT_TRUE(await(tasksForDayProvider(day)).empty());
  EXPECT_TRUE(await(tasksForRangeProvider(DateRange{day, day.addDays(7)})).empty());
  EXPECT_TRUE(await(backlogTasksProvider).empty());
  EXPECT_TRUE(await(completedTasksProvider).empty());
  EXPECT_TRUE(await(taskCopyCountsProvider).empty());

  store(Task{.id = "source", .title = "s", .status = "backlog"});
  store(Task{.id = "copy", .title = "c", .status = "completed", .scheduledStart = DateTime::local(2026, 3, 5, 9, 0),
             .scheduledEnd = DateTime::local(2026, 3, 5, 10, 0), .sourceTaskId = "source", .completedAt = day});
  refresh();

  EXPECT_EQ(ids(await(tasksForDayProvider(day))), (std::vector<std::string>{"copy"}));
  EXPECT_EQ(ids(await(tasksForRangeProvider(DateRange{day, day.addDays(7)}))), (std::vector<std::string>{"copy"}));
  EXPECT_EQ(ids(await(backlogTasksProvider)), (std::vector<std::string>{"source"}));
  EXPECT_EQ(ids(await(completedTasksProvider)), (std::vector<std::string>{"copy"}));
  EXPECT_EQ(await(taskCopyCountsProvider), (TaskCopyCounts{{"source", 1}}));
}

TEST_F(TaskProvidersTest, EachSyncServiceGetsACoordinatorThatPullsAndRefreshesUntilTheGraphEnds) {
  auto journal = std::make_shared<testing::SyncJournal>();
  auto todoist = std::make_shared<testing::RecordingSyncIntegration>("todoist", journal);
  std::vector<std::shared_ptr<TaskSyncIntegration>> integrations{todoist};
  container = std::make_unique<ProviderContainer>(std::vector<Override>{
      sharedPreferencesProvider.overrideWithValue(preferences.get()),
      themePreferencesProvider.overrideWithValue(preferences.get()),
      taskSyncIntegrationsProvider.overrideWithValue(integrations)});

  std::vector<ProviderSubscription> alive = keepRootProvidersAlive(graph());
  testing::settle();
  clock.advance(1s);  // second in the start order: its first pull waits one second
  EXPECT_EQ(*journal, (testing::SyncJournal{"todoist.pullRemoteChanges"}));
  clock.advance(2s);  // the refresh waits for the pulls around it
  EXPECT_EQ(graph().read(dashboardRefreshProvider), 1);

  clock.advance(300s);
  EXPECT_EQ(journal->size(), 2u);
  EXPECT_EQ(graph().read(dashboardRefreshProvider), 2);

  alive.clear();
  container->dispose();
  clock.advance(900s);
  EXPECT_EQ(journal->size(), 2u);
}

// Eleven coordinators starting together once sent eleven pulls in the same instant and raised the
// refresh counter eleven times, recomputing every card and event provider each time.
TEST_F(TaskProvidersTest, FirstPullsAreOneSecondApartInStartOrderAndOneRoundRefreshesOnce) {
  auto journal = std::make_shared<testing::SyncJournal>();
  std::vector<std::shared_ptr<TaskSyncIntegration>> integrations;
  for (std::string_view id : kTaskSyncProviderIds)
    integrations.push_back(std::make_shared<testing::RecordingSyncIntegration>(std::string(id), journal));
  container = std::make_unique<ProviderContainer>(std::vector<Override>{
      sharedPreferencesProvider.overrideWithValue(preferences.get()),
      themePreferencesProvider.overrideWithValue(preferences.get()),
      taskSyncIntegrationsProvider.overrideWithValue(integrations)});

  std::vector<ProviderSubscription> alive = keepRootProvidersAlive(graph());
  testing::settle();
  testing::SyncJournal expected;
  for (std::string_view id : kSyncCoordinatorStartOrder) {
    expected.push_back(std::string(id) + ".pullRemoteChanges");
    EXPECT_EQ(*journal, expected) << "by second " << expected.size() - 1;
    EXPECT_EQ(graph().read(dashboardRefreshProvider), 0);
    clock.advance(1s);
  }
  clock.advance(60s);
  EXPECT_EQ(graph().read(dashboardRefreshProvider), 1);

  // Each keeps its period from its own first pull, so the next round is staggered the same way.
  journal->clear();
  clock.advance(300s - 71s);
  EXPECT_EQ(*journal, (testing::SyncJournal{"google_calendar.pullRemoteChanges"}));
  clock.advance(10s);
  EXPECT_EQ(journal->size(), 11u);
  clock.advance(60s);
  EXPECT_EQ(graph().read(dashboardRefreshProvider), 2);
}

}  // namespace
}  // namespace tovra

// The calendar screen's model over a scratch repository: what it shows for its state, what each action
// stores before it raises the refresh counter, and that actions on one task wait for each other.
#include "app/providers/calendar/calendar_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/completer.h"
#include "app/platform/state/state_provider.h"
#include "app/providers/calendar/calendar_providers.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/service_providers.h"
#include "app/providers/theme_state_notifier.h"
#include "app/services/integrations/calendar_integration_exception.h"
#include "app/services/tasks/task_service.h"
#include "app/store/app_repository.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/recording_sync_integration.h"

namespace tovra {
namespace {

using models::ExternalCalendarEvent;
using models::ExternalTaskCard;
using namespace std::chrono_literals;

const StateProvider<std::vector<std::string>> connectedSources([](Ref&) { return std::vector<std::string>{}; });
// Per day (its date text), the events or the failure of that day's fetch.
using DayEvents = std::function<Task<std::vector<ExternalCalendarEvent>>(DateTime)>;

Task<std::vector<ExternalCalendarEvent>> noEvents(DateTime) { co_return std::vector<ExternalCalendarEvent>{}; }

class CalendarModelTest : public testing::ProviderGraphTest {
 protected:
  CalendarModelTest() {
    // Thursday 5 March 2026, 10:00, a few days before the clocks go forward.
    clock.setNowMicros(DateTime::local(2026, 3, 5, 10, 0).microsecondsSinceEpoch());
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
    configure();
  }
  ~CalendarModelTest() override {
    if (model) model->unmount();
    model.reset();
  }

  void start(std::vector<std::shared_ptr<TaskSyncIntegration>> integrations = {}) {
    auto events = dayEvents;
    auto cards = sourceCards;
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(preferences.get()),
        themePreferencesProvider.overrideWithValue(preferences.get()),
        taskSyncIntegrationsProvider.overrideWithValue(integrations),
        connectedTaskSourcesProvider.overrideWith([](Ref& ref) { return ref.watch(connectedSources); }),
        backlogSourceCardsProvider.overrideWith([cards](Ref, std::string source) { return cards(source); }),
        externalEventsForDayProvider.overrideWith([events](Ref, DateTime day) { return events(day); }),
    });
    CalendarModel::View view;
    view.changed = [this] { ++changes; };
    view.pickTime = [this](int hour, int minute, std::function<void(int, int)> onPicked) {
      asked.push_back(std::to_string(hour) + ":" + std::to_string(minute));
      picked = std::move(onPicked);
    };
    model = CalendarModel::create(graph(), std::move(view));
    testing::settle();
  }

  void store(models::Task task) { runUntilComplete(repository().upsert(std::move(task))); }
  std::vector<models::Task> stored() { return runUntilComplete(repository().get<models::Task>(ReadPolicy::localOnly)); }
  std::optional<models::Task> storedTask(const std::string& id) {
    for (auto& task : stored())
      if (task.id == id) return task;
    return std::nullopt;
  }
  int refreshes() { return graph().read(dashboardRefreshProvider); }
  void act(Task<void> action) {
    runUntilComplete(std::move(action));
    testing::settle();
  }
  static std::vector<std::string> ids(const std::vector<models::Task>& tasks) {
    std::vector<std::string> out;
    for (const auto& t : tasks) out.push_back(t.id.value_or(""));
    return out;
  }

  DayEvents dayEvents = noEvents;
  std::function<Task<std::vector<ExternalTaskCard>>(std::string)> sourceCards = [](std::string) -> Task<std::vector<ExternalTaskCard>> {
    co_return std::vector<ExternalTaskCard>{};
  };
  std::shared_ptr<CalendarModel> model;
  int changes = 0;
  std::vector<std::string> asked;
  std::function<void(int, int)> picked;
};

models::Task scheduled(const char* id, DateTime start, DateTime end) {
  return models::Task{.id = id, .title = id, .status = "scheduled", .scheduledStart = start, .scheduledEnd = end};
}

TEST_F(CalendarModelTest, AModeChangeKeepsTheDayAndClearsTheSelection) {
  store(scheduled("standup", DateTime::local(2026, 3, 5, 9, 0), DateTime::local(2026, 3, 5, 9, 30)));
  start();
  model->selectTask(*storedTask("standup"));
  model->setMode(CalendarViewMode::month);
  EXPECT_EQ(model->selectedTaskId(), std::nullopt);
  EXPECT_EQ(model->dayStart(), DateTime::local(2026, 3, 5));
  model->navigate(+1);
  EXPECT_EQ(model->selectedDay(), DateTime::local(2026, 4, 1));
  model->setMode(CalendarViewMode::week);
  EXPECT_EQ(model->snapshot().visibleDays.front(), DateTime::local(2026, 3, 29));
  model->today();
  EXPECT_EQ(model->dayStart(), DateTime::local(2026, 3, 5));
}

TEST_F(CalendarModelTest, ScheduledCopiesAndMovesKeepTheirLengthRules) {
  store(models::Task{.id = "estimated", .title = "Write", .status = "backlog", .estimatedDurationMinutes = 45});
  store(models::Task{.id = "bare", .title = "Read", .status = "backlog"});
  store(scheduled("block", DateTime::local(2026, 3, 5, 9, 0), DateTime::local(2026, 3, 5, 9, 45)));
  store(models::Task{.id = "start-only", .title = "s", .status = "scheduled", .scheduledStart = DateTime::local(2026, 3, 5, 8, 0),
             .estimatedDurationMinutes = 20});
  store(models::Task{.id = "start-only-bare", .title = "s", .status = "scheduled", .scheduledStart = DateTime::local(2026, 3, 5, 8, 0)});
  start();

  struct Case {
    const char* what;
    std::function<Task<void>()> action;
    const char* id;
    DateTime start, end;
  };
  const DateTime at1007 = DateTime::local(2026, 3, 6, 10, 7);
  const Case cases[] = {
      {"a dropped backlog task: a copy from the grid line for its estimate",
       [&] { return model->scheduleAsCopyAt(*storedTask("estimated"), "copy-1", at1007); }, "copy-1",
       DateTime::local(2026, 3, 6, 10, 0), DateTime::local(2026, 3, 6, 10, 45)},
      {"without an estimate: 30 minutes", [&] { return model->scheduleAsCopyAt(*storedTask("bare"), "copy-2", at1007); },
       "copy-2", DateTime::local(2026, 3, 6, 10, 0), DateTime::local(2026, 3, 6, 10, 30)},
      {"a moved 45-minute block keeps 45",
       [&] { return model->rescheduleTo(*storedTask("block"), DateTime::local(2026, 3, 5, 14, 10)); }, "block",
       DateTime::local(2026, 3, 5, 14, 10), DateTime::local(2026, 3, 5, 14, 55)},
      {"a start-only task moved: its estimate",
       [&] { return model->rescheduleTo(*storedTask("start-only"), DateTime::local(2026, 3, 5, 15, 0)); }, "start-only",
       DateTime::local(2026, 3, 5, 15, 0), DateTime::local(2026, 3, 5, 15, 20)},
      {"a start-only task without estimate: 30 minutes",
       [&] { return model->rescheduleTo(*storedTask("start-only-bare"), DateTime::local(2026, 3, 5, 16, 0)); },
       "start-only-bare", DateTime::local(2026, 3, 5, 16, 0), DateTime::local(2026, 3, 5, 16, 30)},
      {"a resize keeps the start",
       [&] { return model->resizeTo(*storedTask("block"), DateTime::local(2026, 3, 5, 15, 30)); }, "block",
       DateTime::local(2026, 3, 5, 14, 10), DateTime::local(2026, 3, 5, 15, 30)},
  };
  for (const auto& c : cases) {
    const int before = refreshes();
    act(c.action());
    auto task = storedTask(c.id);
    ASSERT_TRUE(task) << c.what;
    EXPECT_EQ(task->status, "scheduled") << c.what;
    EXPECT_EQ(task->scheduledStart, c.start) << c.what;
    EXPECT_EQ(task->scheduledEnd, c.end) << c.what;
    EXPECT_EQ(refreshes(), before + 1) << c.what;
  }
  EXPECT_EQ(storedTask("estimated")->status, "backlog");
  EXPECT_EQ(storedTask("copy-1")->sourceTaskId, "estimated");
}

TEST_F(CalendarModelTest, ADroppedChipImportsTheCardAndSchedulesAHalfHourCopy) {
  start();
  const models::Task chip = CalendarModel::chipFor(ExternalTaskCard{.id = "42", .provider = "github", .title = "Fix the build"});
  act(model->scheduleAsCopyAt(chip, "copy", DateTime::local(2026, 3, 5, 11, 20)));
  auto copy = storedTask("copy");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->scheduledStart, DateTime::local(2026, 3, 5, 11, 15));
  EXPECT_EQ(copy->scheduledEnd, DateTime::local(2026, 3, 5, 11, 45));
  std::optional<models::Task> imported;
  for (auto& task : stored())
    if (task.externalEventId == "42" && task.status == "backlog") imported = task;
  ASSERT_TRUE(imported);
  EXPECT_EQ(copy->sourceTaskId, imported->id);
}

TEST_F(CalendarModelTest, AMonthDropAsksForATimeAndACancelChangesNothing) {
  store(models::Task{.id = "backlog", .title = "b", .status = "backlog"});
  store(scheduled("planned", DateTime::local(2026, 3, 5, 14, 30), DateTime::local(2026, 3, 5, 15, 0)));
  start();
  const auto before = stored().size();
  const int refreshesBefore = refreshes();

  model->scheduleOnDay(*storedTask("backlog"), DateTime::local(2026, 3, 12));
  EXPECT_EQ(asked, (std::vector<std::string>{"9:0"}));
  picked = nullptr;  // dismissed
  testing::settle();
  EXPECT_EQ(stored().size(), before);
  EXPECT_EQ(refreshes(), refreshesBefore);

  model->scheduleOnDay(*storedTask("planned"), DateTime::local(2026, 3, 12));
  EXPECT_EQ(asked.back(), "14:30");
  picked(16, 15);
  testing::settle();
  EXPECT_EQ(storedTask("planned")->scheduledStart, DateTime::local(2026, 3, 12, 16, 15));
  EXPECT_EQ(storedTask("planned")->scheduledEnd, DateTime::local(2026, 3, 12, 16, 45));

  model->scheduleOnDay(*storedTask("backlog"), DateTime::local(2026, 3, 13));
  picked(8, 0);
  testing::settle();
  EXPECT_EQ(stored().size(), before + 1);  // a copy; the backlog task stays
  EXPECT_EQ(storedTask("backlog")->status, "backlog");

  // An answer after the screen went changes nothing.
  model->scheduleOnDay(*storedTask("backlog"), DateTime::local(2026, 3, 14));
  model->unmount();
  picked(8, 0);
  testing::settle();
  EXPECT_EQ(stored().size(), before + 1);
}

TEST_F(CalendarModelTest, QuickAddTrimsTheTitleAndEmptiesTheFieldButIgnoresBlanks) {
  start();
  model->setNewTaskTitle("   ");
  act(model->submitNewTask("   "));
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(model->newTaskTitle(), "   ");

  model->setNewTaskTitle("  Write the report \n");
  const int before = refreshes();
  act(model->submitNewTask("  Write the report \n"));
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].title, "Write the report");
  EXPECT_EQ(stored()[0].status, "backlog");
  EXPECT_EQ(model->newTaskTitle(), "");
  EXPECT_EQ(refreshes(), before + 1);
}

TEST_F(CalendarModelTest, ADisconnectedSourceFallsBackToTheOwnBacklogAndReturnsOnReconnect) {
  store(models::Task{.id = "mine", .title = "m", .status = "backlog"});
  store(models::Task{.id = "linked", .title = "l", .status = "backlog", .externalProvider = "github", .externalEventId = "1"});
  sourceCards = [](std::string source) -> Task<std::vector<ExternalTaskCard>> {
    co_return std::vector<ExternalTaskCard>{{.id = "1", .provider = source, .title = "imported already"},
                                            {.id = "2", .provider = source, .title = "new"}};
  };
  start();
  EXPECT_EQ(ids(*model->snapshot().backlog.valueOrNull()), (std::vector<std::string>{"mine"}));

  model->setBacklogSource("github");
  testing::settle();
  EXPECT_EQ(model->snapshot().source, "tovra");
  EXPECT_FALSE(model->snapshot().sourceTasks);

  graph().read(connectedSources.notifier()).set({"github"});
  testing::settle();
  auto shown = model->snapshot();
  EXPECT_EQ(shown.source, "github");
  ASSERT_TRUE(shown.sourceTasks && shown.sourceTasks->hasValue());
  EXPECT_EQ(ids(*shown.sourceTasks->valueOrNull()), (std::vector<std::string>{"linked", "external-card:github:2"}));

  graph().read(connectedSources.notifier()).set({});
  testing::settle();
  EXPECT_EQ(model->snapshot().source, "tovra");
  EXPECT_EQ(model->backlogSource(), "github");  // kept for a reconnect
}

TEST_F(CalendarModelTest, AVanishedSelectionShowsTheTaskNearestToNow) {
  store(scheduled("early", DateTime::local(2026, 3, 5, 7, 0), DateTime::local(2026, 3, 5, 8, 0)));
  store(scheduled("now", DateTime::local(2026, 3, 5, 9, 30), DateTime::local(2026, 3, 5, 10, 30)));
  store(models::Task{.id = "in-backlog", .title = "b", .status = "backlog"});
  start();
  EXPECT_EQ(model->snapshot().shownTask->id, "now");

  model->selectTask(*storedTask("in-backlog"));
  EXPECT_EQ(model->snapshot().shownTask->id, "in-backlog");  // found in the backlog
  model->selectTask(*storedTask("early"));
  EXPECT_EQ(model->snapshot().shownTask->id, "early");

  runUntilComplete(repository().remove(*storedTask("early")));
  graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
  testing::settle();
  EXPECT_EQ(model->snapshot().shownTask->id, "now");
}

TEST_F(CalendarModelTest, EventsAppearOnceAndOnlyAnOfflineFailureSetsTheFlag) {
  dayEvents = [](DateTime day) -> Task<std::vector<ExternalCalendarEvent>> {
    const ExternalCalendarEvent trip{.id = "trip", .title = "Trip", .start = DateTime::local(2026, 3, 2, 8),
                                     .end = DateTime::local(2026, 3, 4, 20)};
    if (day.day() >= 2 && day.day() <= 4) co_return std::vector<ExternalCalendarEvent>{trip};
    if (day.day() == 5) throw CalendarIntegrationException(CalendarIntegrationErrorType::api, "HTTP 500");
    co_return std::vector<ExternalCalendarEvent>{};
  };
  start();
  model->setMode(CalendarViewMode::week);
  testing::settle();
  auto week = model->snapshot();
  ASSERT_EQ(week.events.size(), 1u);
  EXPECT_FALSE(week.eventsOffline);
  EXPECT_TRUE(week.showsDetails());

  dayEvents = [](DateTime day) -> Task<std::vector<ExternalCalendarEvent>> {
    if (day.day() == 6) throw CalendarIntegrationException(CalendarIntegrationErrorType::offline, "no network");
    co_return std::vector<ExternalCalendarEvent>{};
  };
  start();
  model->setMode(CalendarViewMode::week);
  testing::settle();
  EXPECT_TRUE(model->snapshot().eventsOffline);
  model->setMode(CalendarViewMode::month);
  testing::settle();
  EXPECT_FALSE(model->snapshot().eventsOffline);
  EXPECT_FALSE(model->snapshot().showsDetails());
  model->setMode(CalendarViewMode::year);
  EXPECT_FALSE(model->snapshot().showsDetails());
}

TEST_F(CalendarModelTest, TheTourIsDueOnceOutsideTestModeUntilCompleted) {
  start();
  {
    testing::ScopedEnv testMode("TOVRA_TEST_MODE", "1");
    EXPECT_FALSE(model->tourDue());
  }
  testing::ScopedEnv noTestMode("TOVRA_TEST_MODE", std::nullopt);
  EXPECT_TRUE(model->tourDue());
  model->completeTour();
  testing::settle();
  EXPECT_FALSE(model->tourDue());
  EXPECT_EQ(preferences->getBool("has_completed_tour_calendar"), true);
}

// A push that throws after the save (an unreadable 2xx reply) must not hide the stored result.
TEST_F(CalendarModelTest, APushFailingAfterTheSaveIsLoggedAndStillRaisesTheRefresh) {
  store(scheduled("block", DateTime::local(2026, 3, 5, 9, 0), DateTime::local(2026, 3, 5, 9, 45)));
  auto journal = std::make_shared<testing::SyncJournal>();
  auto service = std::make_shared<testing::RecordingSyncIntegration>("todoist", journal);
  service->onScheduled = [](models::Task) -> Task<models::Task> { throw std::runtime_error("unreadable reply"); };
  start({service});
  const int before = refreshes();
  std::optional<bool> failed;
  model->run(model->rescheduleTo(*storedTask("block"), DateTime::local(2026, 3, 5, 11, 0)), [&](bool f) { failed = f; });
  testing::settle();
  EXPECT_EQ(refreshes(), before + 1);
  EXPECT_EQ(failed, true);
  EXPECT_EQ(logs.matching("[CalendarView]").size(), 1u);
  EXPECT_EQ(storedTask("block")->scheduledStart, DateTime::local(2026, 3, 5, 11, 0));  // the save stands
}

// A drop and an at-once drag of the new copy: the drag waits for the drop and moves the copy as stored,
// already linked, so one remote item is made and the later move is the one kept.
TEST_F(CalendarModelTest, QuickActionsOnOneTaskRunInTurnFromTheStoredTask) {
  store(models::Task{.id = "row", .title = "Write", .status = "backlog"});
  auto journal = std::make_shared<testing::SyncJournal>();
  auto service = std::make_shared<testing::RecordingSyncIntegration>("todoist", journal);
  Completer<void> remoteAnswer;
  int creates = 0;
  service->onScheduled = [&](models::Task task) -> Task<models::Task> {
    if (task.externalEventId) co_return task;
    ++creates;
    co_await remoteAnswer.future();
    task.externalProvider = "todoist";
    task.externalEventId = "item-" + std::to_string(creates);
    co_return co_await repository().upsert(std::move(task));
  };
  start({service});

  const models::Task dropped = TaskService::withScheduledCopy(*storedTask("row"), DateTime::local(2026, 3, 5, 10, 0),
                                                              DateTime::local(2026, 3, 5, 10, 30), "copy");
  int ended = 0;
  model->run(model->scheduleAsCopyAt(*storedTask("row"), "copy", DateTime::local(2026, 3, 5, 10, 0)), [&](bool) { ++ended; });
  model->run(model->rescheduleTo(dropped, DateTime::local(2026, 3, 5, 14, 0)), [&](bool) { ++ended; });
  testing::settle();
  EXPECT_EQ(ended, 0);
  remoteAnswer.complete();
  testing::settle();

  EXPECT_EQ(ended, 2);
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(*journal, (testing::SyncJournal{"todoist.pushScheduledTask copy", "todoist.pushScheduledTask copy"}));
  const auto copy = storedTask("copy");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->externalEventId, "item-1");
  EXPECT_EQ(copy->scheduledStart, DateTime::local(2026, 3, 5, 14, 0));
  EXPECT_EQ(copy->scheduledEnd, DateTime::local(2026, 3, 5, 14, 30));
}

// The details panel moves Thursday 10:00-11:00 to Friday 09:00-10:00 and, while its pushes run, the grid
// (still drawing Thursday) has the block's end dragged: the resize waits its turn and changes the length
// of the block as stored, never pairing Friday's start with Thursday's end.
TEST_F(CalendarModelTest, AResizeQueuedBehindAMoveChangesTheLengthOfTheStoredBlock) {
  const DateTime thursday10 = DateTime::local(2026, 3, 5, 10, 0), thursday11 = DateTime::local(2026, 3, 5, 11, 0);
  const DateTime friday9 = DateTime::local(2026, 3, 6, 9, 0), friday10 = DateTime::local(2026, 3, 6, 10, 0);
  const struct {
    const char* what;
    DateTime shownEnd;  // where the grid's resize let go
    DateTime wantEnd;
  } cases[] = {
      {"30 minutes longer", DateTime::local(2026, 3, 5, 11, 30), DateTime::local(2026, 3, 6, 10, 30)},
      {"30 minutes shorter", DateTime::local(2026, 3, 5, 10, 30), DateTime::local(2026, 3, 6, 9, 30)},
      {"shorter than the stored block is long: 15 minutes stay", DateTime::local(2026, 3, 5, 9, 0),
       DateTime::local(2026, 3, 6, 9, 15)},
  };
  for (const auto& c : cases) {
    store(scheduled("meeting", thursday10, thursday11));
    auto journal = std::make_shared<testing::SyncJournal>();
    auto service = std::make_shared<testing::RecordingSyncIntegration>("todoist", journal);
    Completer<void> pushes;
    service->onScheduled = [&](models::Task task) -> Task<models::Task> {
      co_await pushes.future();
      co_return task;
    };
    start({service});
    const models::Task shown = *storedTask("meeting");
    std::vector<bool> failed;
    model->run(model->rescheduleTask(shown, friday9, friday10), [&](bool f) { failed.push_back(f); });
    model->run(model->resizeTo(shown, c.shownEnd), [&](bool f) { failed.push_back(f); });
    testing::settle();
    pushes.complete();
    testing::settle();

    EXPECT_EQ(failed, (std::vector<bool>{false, false})) << c.what;
    const auto stored = storedTask("meeting");
    EXPECT_EQ(stored->scheduledStart, friday9) << c.what;
    EXPECT_EQ(stored->scheduledEnd, c.wantEnd) << c.what;
    model->unmount();
    model.reset();
  }
}

TEST_F(CalendarModelTest, AManualRefreshPullsEveryServiceAtOnceThenRefreshesOnce) {
  auto journal = std::make_shared<testing::SyncJournal>();
  std::vector<std::shared_ptr<TaskSyncIntegration>> integrations;
  std::vector<Completer<PullOutcome>> answers(3);
  const char* names[] = {"todoist", "github", "asana"};
  for (int i = 0; i < 3; ++i) {
    auto service = std::make_shared<testing::RecordingSyncIntegration>(names[i], journal);
    service->onPull = [answer = answers[i]]() mutable -> Task<PullOutcome> { co_return co_await answer.future(); };
    integrations.push_back(service);
  }
  start(integrations);
  const int before = refreshes();

  bool finished = false;
  auto refresh = [](std::shared_ptr<CalendarModel> m, bool* done) -> Task<void> {
    co_await m->refresh();
    *done = true;
  };
  spawn(refresh(model, &finished), "test");
  testing::settle();
  EXPECT_EQ(journal->size(), 3u);  // all started before any ended
  EXPECT_TRUE(model->snapshot().refreshing);

  answers[1].completeError(std::make_exception_ptr(std::runtime_error("unreadable reply")));
  answers[0].complete(PullOutcome::pulled());
  testing::settle();
  EXPECT_FALSE(finished);
  answers[2].complete(PullOutcome::pulled());
  testing::settle();

  EXPECT_TRUE(finished);
  EXPECT_FALSE(model->snapshot().refreshing);
  EXPECT_EQ(refreshes(), before + 1);
  EXPECT_EQ(logs.matching("manual pull failed").size(), 1u);
  EXPECT_TRUE(logs.has("[CalendarRefresh[github]] manual pull failed"));
}

}  // namespace
}  // namespace tovra

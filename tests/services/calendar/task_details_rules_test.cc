// The details panel's rules: planned length and its choices, status and category choices, the title
// field's submit, the schedule editor's window and the figures of the task's window.
#include "app/services/calendar/task_details_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tovra {
namespace {

using namespace task_details;
using models::Task;
using models::TaskStatus;

const DateTime kNine = DateTime::local(2026, 3, 5, 9, 0);

TEST(TaskDetailsRules, PlannedLengthIsTheWindowElseTheEstimateAndIsChosenOnlyWhereItCanBeStored) {
  const struct {
    const char* what;
    Task task;
    std::int64_t seconds;
    bool editable;
  } cases[] = {
      {"scheduled 09:00-09:07:31", {.status = "scheduled", .scheduledStart = kNine, .scheduledEnd = kNine + std::chrono::seconds(451)}, 451, true},
      {"backlog without window nor estimate", {.status = "backlog"}, 0, true},
      {"backlog with estimate", {.status = "backlog", .estimatedDurationMinutes = 50}, 3000, true},
      {"stale backlog with window", {.status = "backlog", .scheduledStart = kNine, .scheduledEnd = kNine + std::chrono::minutes(45)}, 2700, false},
      {"completed with window", {.status = "completed", .scheduledStart = kNine, .scheduledEnd = kNine + std::chrono::minutes(30)}, 1800, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plannedSeconds(c.task), c.seconds) << c.what;
    EXPECT_EQ(plannedEditable(c.task), c.editable) << c.what;
  }
  EXPECT_EQ(plannedChoices(451), (std::vector<std::int64_t>{8, 15, 30, 45, 60, 90, 120, 180, 240}));
  EXPECT_EQ(plannedChoices(3000), (std::vector<std::int64_t>{15, 30, 45, 50, 60, 90, 120, 180, 240}));
  EXPECT_EQ(plannedChoices(0).front(), 0);
  EXPECT_EQ(plannedChoices(3600).size(), 8u);
}

TEST(TaskDetailsRules, StatusChoicesStartWithTheCurrentOneAndOfferScheduledOnlyWithAWindow) {
  using S = TaskStatus;
  const struct {
    S current;
    bool window;
    std::vector<S> want;
  } cases[] = {
      {S::scheduled, true, {S::scheduled, S::backlog, S::completed}},
      {S::scheduled, false, {S::scheduled, S::backlog, S::completed}},
      {S::backlog, true, {S::backlog, S::completed, S::scheduled}},
      {S::backlog, false, {S::backlog, S::completed}},
      {S::completed, true, {S::completed, S::backlog, S::scheduled}},
      {S::completed, false, {S::completed, S::backlog}},
  };
  for (const auto& c : cases) EXPECT_EQ(statusChoices(c.current, c.window), c.want);
}

TEST(TaskDetailsRules, AnUnknownCategoryIsOfferedLastAndTheMapsVersionIsShown) {
  const std::vector<models::Category> categories = {{.id = 1, .displayName = "Coding"}, {.id = 2, .displayName = "Mail"}};
  auto unknown = std::make_shared<const models::Category>(models::Category{.id = 9, .displayName = "Old"});
  auto choices = categoryChoices(categories, unknown);
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(choices[0], nullptr);
  EXPECT_EQ(choices[3]->displayName, "Old");
  EXPECT_EQ(categoryChoices(categories, std::make_shared<const models::Category>(categories[1])).size(), 3u);

  CategoryMap map;
  map.put(9, models::Category{.id = 9, .displayName = "Renamed"});
  Task task{.title = "t", .category = unknown};
  EXPECT_EQ(shownCategory(task, &map)->displayName, "Renamed");
  EXPECT_EQ(shownCategory(task, nullptr)->displayName, "Old");
}

TEST(TaskDetailsRules, TheTitleIsTrimmedBlanksRestoreAndTheSameTitleSavesNothing) {
  using A = TitleSubmit::Action;
  const struct {
    const char* text;
    A action;
    std::string title;
  } cases[] = {
      {"   ", A::restore, "Write"}, {"", A::restore, "Write"}, {"  Write \t", A::nothing, ""}, {" Read ", A::rename, "Read"},
  };
  for (const auto& c : cases) {
    const TitleSubmit got = submitTitle(c.text, "Write");
    EXPECT_EQ(got.action, c.action) << c.text;
    EXPECT_EQ(got.title, c.title) << c.text;
  }
  Task a{.id = "a", .title = "A"};
  EXPECT_TRUE(replacesFieldText(std::nullopt, a));
  EXPECT_FALSE(replacesFieldText(std::string("a"), a));
  EXPECT_TRUE(replacesFieldText(std::string("b"), a));
}

TEST(TaskDetailsRules, AnEditedEndNotAfterTheStartBecomesStartPlusFifteenOnTheSameDate) {
  const struct {
    int eh, em;
    DateTime wantEnd;
  } cases[] = {
      {11, 0, DateTime::local(2026, 3, 5, 11, 0)},
      {10, 0, DateTime::local(2026, 3, 5, 10, 15)},
      {8, 0, DateTime::local(2026, 3, 5, 10, 15)},
  };
  for (const auto& c : cases) {
    auto [start, end] = editedWindow(2026, 3, 5, 10, 0, c.eh, c.em);
    EXPECT_EQ(start.microsecondsSinceEpoch(), DateTime::local(2026, 3, 5, 10, 0).microsecondsSinceEpoch());
    EXPECT_EQ(end.microsecondsSinceEpoch(), c.wantEnd.microsecondsSinceEpoch()) << c.eh;
  }
}

TEST(TaskDetailsRules, FiguresCountOnlySessionsTouchingTheWindow) {
  models::AppSession inside;
  inside.startTime = DateTime::local(2026, 3, 5, 9, 10);
  inside.endTime = DateTime::local(2026, 3, 5, 9, 40);
  const DateTime now = DateTime::local(2026, 3, 5, 12, 0);
  Task nine{.status = "scheduled", .scheduledStart = kNine, .scheduledEnd = kNine + std::chrono::hours(1)};
  Task otherDay{.status = "scheduled", .scheduledStart = kNine.addDays(1), .scheduledEnd = kNine.addDays(1) + std::chrono::hours(1)};
  EXPECT_EQ(figures(nine, {inside}, nullptr, now).trackedSeconds, 1800);
  const Figures none = figures(otherDay, {inside}, nullptr, now);
  EXPECT_EQ(none.trackedSeconds, 0);
  EXPECT_EQ(none.focusScore, 0);
  EXPECT_EQ(none.switches, 0);
  EXPECT_EQ(figures(Task{.status = "backlog"}, {inside}, nullptr, now).trackedSeconds, 0);
}

}  // namespace
}  // namespace tovra

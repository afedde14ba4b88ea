#include "app/services/sessions/chart_data_helper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/scheduler.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/services/categories/effective_categories.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;
using models::HourlyCategoryAggregate;
using std::chrono::minutes;
using std::chrono::seconds;

std::shared_ptr<const Category> category(std::int64_t id, bool focus, bool work) {
  return std::make_shared<const Category>(Category{.id = id,
                                                   .displayName = "c" + std::to_string(id),
                                                   .colorHex = "#000000",
                                                   .isFocusCategory = focus,
                                                   .isWorkCategory = work});
}

const auto kDeep = category(1, true, false);
const auto kOps = category(2, false, true);
const auto kPersonal = category(3, false, false);

AppSession session(DateTime start, std::int64_t secs, std::shared_ptr<const Category> cat, bool ended = true) {
  AppSession s{.id = "s", .userId = "u1", .appName = "App", .category = cat, .startTime = start};
  if (ended) {
    s.endTime = start + seconds(secs);
    s.durationSeconds = secs;
  }
  return s;
}

// Consecutive sessions from `start`, one per (minutes, category).
std::vector<AppSession> day(DateTime start, const std::vector<std::pair<int, std::shared_ptr<const Category>>>& parts) {
  std::vector<AppSession> out;
  for (const auto& [mins, cat] : parts) {
    out.push_back(session(start, mins * 60, cat));
    start += minutes(mins);
  }
  return out;
}

// Pins the time zone and "now".
class ChartDataHelperTest : public ::testing::Test {
 protected:
  void setNow(const DateTime& t) { scheduler.setNowMicros(t.microsecondsSinceEpoch()); }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
  VirtualScheduler scheduler;
  ScopedScheduler scope{scheduler};
};

TEST_F(ChartDataHelperTest, FunctionalGroupsAndColours) {
  struct Case {
    std::shared_ptr<const Category> category;
    std::string_view group;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {nullptr, "Miscellaneous", 0xFF8395A7},
      {category(9, true, true), "Miscellaneous", 0xFF8395A7},
      {category(10, true, false), "Miscellaneous", 0xFF8395A7},
      {category(4, true, true), "Deep Work", 0xFF10AC84},  // focus wins over work
      {kOps, "Operations", 0xFF54A0FF},
      {kPersonal, "Personal", 0xFFFF4757},
      {std::make_shared<const Category>(Category{.displayName = "no id", .isWorkCategory = true}), "Operations",
       0xFF54A0FF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChartDataHelper::getFunctionalGroup(c.category.get()), c.group);
    EXPECT_EQ(ChartDataHelper::getGroupColor(c.category.get()), c.colour);
  }
}

// One hour, 45 minutes of it deep work, three group changes.
std::vector<AppSession> workedExampleDay(DateTime start) {
  return day(start, {{20, kDeep}, {5, kOps}, {25, kDeep}, {10, kPersonal}});
}

// Days at the given offsets before today, each with the given share of deep work over two hours.
std::vector<AppSession> history(DateTime today, const std::vector<std::pair<int, double>>& days) {
  std::vector<AppSession> out;
  for (const auto& [daysBack, share] : days) {
    const int deepMinutes = static_cast<int>(share * 120);
    auto d =
        day(today.addDays(-daysBack) + std::chrono::hours(9), {{deepMinutes, kDeep}, {120 - deepMinutes, kPersonal}});
    out.insert(out.end(), d.begin(), d.end());
  }
  return out;
}

TEST_F(ChartDataHelperTest, WorkedFocusScores) {
  const DateTime today = DateTime::local(2026, 3, 10);
  setNow(today + std::chrono::hours(18));
  const auto sessions = workedExampleDay(today + std::chrono::hours(9));

  const TodayMetrics plain = ChartDataHelper::calculateTodayMetrics(sessions);
  EXPECT_EQ(plain.focusSeconds, 2700);
  EXPECT_EQ(plain.totalSeconds, 3600);
  EXPECT_EQ(plain.switches, 3);
  EXPECT_NEAR(plain.score, 83.60, 0.005);

  // A baseline of 0.5: lift 0.25, bonus 10 × 0.25 / 0.5 = 5.
  const auto past = history(today, {{1, 0.5}, {3, 0.5}, {13, 0.5}});
  const TodayMetrics lifted = ChartDataHelper::calculateTodayMetrics(sessions, nullptr, &past);
  EXPECT_NEAR(lifted.score, 88.60, 0.005);
  EXPECT_EQ(lifted.switches, 3);
}

TEST_F(ChartDataHelperTest, ScoreBoundsAndBonusDivisor) {
  const DateTime today = DateTime::local(2026, 3, 10);
  setNow(today + std::chrono::hours(18));
  const DateTime nine = today + std::chrono::hours(9);

  struct Case {
    const char* name;
    std::vector<AppSession> sessions;
    std::vector<AppSession> past;
    double want;
  };
  // 14 switches in 30 minutes are 28 per hour: the penalty stops at 20.
  std::vector<std::pair<int, std::shared_ptr<const Category>>> choppy;
  for (int i = 0; i < 15; ++i) choppy.push_back({2, i % 2 ? kOps : kDeep});
  const Case cases[] = {
      {"switch penalty capped at 20", day(nine, choppy), {}, 100.0 * std::sqrt(16.0 / 30.0) - 20},
      // A baseline below 0.05 (here 0.025 / 3) divides by 0.05; a lift of at least that gives the full 10.
      {"bonus capped at 10", day(nine, {{12, kDeep}, {108, kPersonal}}),
       history(today, {{1, 0.0}, {2, 0.0}, {3, 0.025}}), 100.0 * std::sqrt(0.1) - 0.5 + 10},
      {"lift below the divisor", day(nine, {{3, kDeep}, {57, kPersonal}}),
       history(today, {{1, 0.0}, {2, 0.0}, {3, 0.025}}), 100.0 * std::sqrt(0.05) - 1 + 10 * (0.05 - 0.025 / 3) / 0.05},
      {"never above 100", day(nine, {{60, kDeep}}), history(today, {{1, 0.1}, {2, 0.1}, {3, 0.1}}), 100},
      {"never below 0", day(nine, {{1, kOps}, {1, kPersonal}, {1, kOps}, {1, kPersonal}}), {}, 0},
      {"no tracked time", {session(nine, 0, kDeep), session(nine, -5, kDeep)}, {}, 0},
      {"no session", {}, {}, 0},
  };
  for (const auto& c : cases) {
    const auto m = ChartDataHelper::calculateTodayMetrics(c.sessions, nullptr, c.past.empty() ? nullptr : &c.past);
    EXPECT_NEAR(m.score, c.want, 1e-9) << c.name;
  }
  const auto empty = ChartDataHelper::calculateTodayMetrics({});
  EXPECT_EQ(empty.focusSeconds, 0);
  EXPECT_EQ(empty.switches, 0);
  EXPECT_EQ(empty.totalSeconds, 0);
}

TEST_F(ChartDataHelperTest, BaselineNeedsThreeDaysWithinFourteen) {
  const DateTime today = DateTime::local(2026, 3, 20);
  const DateTime now = today + std::chrono::hours(15);
  struct Case {
    const char* name;
    std::vector<AppSession> sessions;
    std::optional<int> days;
    double ratio;
  };
  auto withToday = history(today, {{1, 0.5}, {2, 0.5}, {0, 1.0}});
  auto withOld = history(today, {{1, 0.5}, {2, 0.5}, {15, 1.0}});
  auto withEmptyDay = history(today, {{1, 0.5}, {2, 0.5}});
  withEmptyDay.push_back(session(today.addDays(-4) + std::chrono::hours(9), 0, kDeep));
  withEmptyDay.push_back(session(today.addDays(-4) + std::chrono::hours(10), -60, kDeep));
  auto withUncategorised = history(today, {{1, 0.5}, {2, 0.5}});
  withUncategorised.push_back(session(today.addDays(-5) + std::chrono::hours(9), 600, nullptr));
  const Case cases[] = {
      {"two days give none", history(today, {{1, 0.5}, {2, 0.5}}), std::nullopt, 0},
      {"today does not count", withToday, std::nullopt, 0},
      {"older than fourteen days does not count", withOld, std::nullopt, 0},
      {"a day without positive durations adds no ratio", withEmptyDay, std::nullopt, 0},
      {"a day without categories adds no ratio", withUncategorised, std::nullopt, 0},
      {"three days", history(today, {{1, 0.25}, {6, 0.5}, {14, 0.75}}), 3, 0.5},
      {"four days", history(today, {{1, 0.0}, {2, 0.0}, {3, 1.0}, {4, 1.0}}), 4, 0.5},
  };
  for (const auto& c : cases) {
    auto baseline = ChartDataHelper::calculatePersonalBaseline(c.sessions, now);
    ASSERT_EQ(baseline.has_value(), c.days.has_value()) << c.name;
    if (!baseline) continue;
    EXPECT_EQ(baseline->days, *c.days) << c.name;
    EXPECT_NEAR(baseline->ratio, c.ratio, 1e-12) << c.name;
  }
}

TEST_F(ChartDataHelperTest, BaselineDaysAreCalendarDaysAsHeld) {
  // A session held in UTC counts on its UTC date: 22:30 UTC on the 30th is already the 31st (today) in
  // Berlin, yet it counts for the 30th.
  const DateTime today = DateTime::local(2026, 3, 31);
  std::vector<AppSession> sessions = history(today, {{2, 1.0}, {3, 1.0}});  // the 29th (a DST day), the 28th
  sessions.push_back(session(DateTime::utc(2026, 3, 30, 22, 30), 600, kDeep));
  auto baseline = ChartDataHelper::calculatePersonalBaseline(sessions, today + std::chrono::hours(8));
  ASSERT_TRUE(baseline);
  EXPECT_EQ(baseline->days, 3);

  // Fourteen times 24 hours before midnight of 1 April reaches back to 23:00 on 17 March: the 17th is
  // outside, the 18th inside.
  sessions = history(DateTime::local(2026, 4, 1), {{1, 1.0}, {2, 1.0}});
  sessions.push_back(session(DateTime::local(2026, 3, 17, 23, 30), 600, kDeep));
  EXPECT_FALSE(ChartDataHelper::calculatePersonalBaseline(sessions, DateTime::local(2026, 4, 1, 8)));
  sessions.push_back(session(DateTime::local(2026, 3, 18, 0, 30), 600, kDeep));
  EXPECT_TRUE(ChartDataHelper::calculatePersonalBaseline(sessions, DateTime::local(2026, 4, 1, 8)));
}

TEST_F(ChartDataHelperTest, UserSettingsRegroupSessions) {
  setNow(DateTime::local(2026, 3, 10, 18));
  // Category 3 is personal on its own; the user's setting makes it a focus category.
  const CategoryMap effective = resolveEffectiveCategories(
      {*kDeep, *kOps, *kPersonal}, {{.categoryId = 3, .isWorkCategory = false, .isFocusCategory = true}});
  const auto sessions = day(DateTime::local(2026, 3, 10, 9), {{30, kDeep}, {30, kPersonal}});

  const auto own = ChartDataHelper::calculateTodayMetrics(sessions);
  EXPECT_EQ(own.focusSeconds, 1800);
  EXPECT_EQ(own.switches, 1);

  const auto overridden = ChartDataHelper::calculateTodayMetrics(sessions, &effective);
  EXPECT_EQ(overridden.focusSeconds, 3600);
  EXPECT_EQ(overridden.switches, 0);
  EXPECT_NEAR(overridden.score, 100, 1e-9);

  // A session that names its category only by id (as read from the backend) takes the map's entry.
  AppSession byId = session(DateTime::local(2026, 3, 10, 10), 600, nullptr);
  byId.categoryId = 3;
  EXPECT_EQ(ChartDataHelper::calculateTodayMetrics({byId}, &effective).focusSeconds, 600);
  EXPECT_EQ(ChartDataHelper::calculateTodayMetrics({byId}).totalSeconds, 0);
}

TEST_F(ChartDataHelperTest, SwitchesFollowStartOrderNotListOrder) {
  setNow(DateTime::local(2026, 3, 10, 18));
  const DateTime nine = DateTime::local(2026, 3, 10, 9);
  // Listed out of order: by start it is deep, deep, operations — one switch, even after a gap.
  const std::vector<AppSession> sessions = {
      session(nine + std::chrono::hours(3), 600, kOps),
      session(nine, 600, kDeep),
      session(nine + minutes(10), 600, kDeep),
  };
  EXPECT_EQ(ChartDataHelper::calculateTodayMetrics(sessions).switches, 1);
}

HourlyCategoryAggregate storedRow(DateTime hour, std::int64_t categoryId, std::int64_t secs) {
  return HourlyCategoryAggregate{.id = "stored-" + std::to_string(categoryId) + "-" + hour.toIso8601String(),
                                 .userId = "u1",
                                 .categoryId = categoryId,
                                 .hour = hour.toUtc(),
                                 .durationSeconds = secs,
                                 .switchCount = 2};
}

TEST_F(ChartDataHelperTest, RunningBlockRowsAreComputedLive) {
  const DateTime today = DateTime::local(2026, 3, 10);
  setNow(DateTime::local(2026, 3, 10, 10, 7));
  const std::vector<HourlyCategoryAggregate> stored = {
      storedRow(DateTime::local(2026, 3, 10, 9, 45), 1, 900),
      storedRow(DateTime::local(2026, 3, 10, 10, 0), 1, 120),
      storedRow(DateTime::local(2026, 3, 10, 10, 0), 2, 60),
  };
  AppSession uncategorised = session(DateTime::local(2026, 3, 10, 10, 2), 30, nullptr);
  AppSession openWithDuration = session(DateTime::local(2026, 3, 10, 10, 3), 0, kPersonal, false);
  openWithDuration.durationSeconds = 45;  // not the latest: ends at start + duration
  const std::vector<AppSession> sessions = {
      session(DateTime::local(2026, 3, 10, 9, 50), 11 * 60, kDeep),    // 09:50-10:01: 60 s in the block
      uncategorised,                                                   // 10:02-10:02:30
      openWithDuration,                                                // 10:03-10:03:45
      session(DateTime::local(2026, 3, 10, 10, 4), 0, kDeep, false),   // running: 10:04-now
      session(DateTime::local(2026, 3, 10, 9, 59, 59, 500), 0, kOps),  // ends before the block
  };

  const auto rows = ChartDataHelper::getAggregatesForDay(sessions, stored, today + std::chrono::hours(15));

  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].id, stored[0].id);
  struct Want {
    const char* id;
    std::optional<std::int64_t> categoryId;
    std::int64_t secs;
  };
  const Want want[] = {
      {"temp-current-block-1", 1, 60 + 180},
      {"temp-current-block-null", std::nullopt, 30},
      {"temp-current-block-3", 3, 45},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& row = rows[i + 1];
    EXPECT_EQ(row.id, want[i].id);
    EXPECT_EQ(row.categoryId, want[i].categoryId);
    EXPECT_EQ(row.durationSeconds, want[i].secs) << want[i].id;
    EXPECT_EQ(row.switchCount, 0);
    EXPECT_EQ(row.userId, "u1");
    EXPECT_EQ(row.category, nullptr);
    EXPECT_EQ(row.hour, DateTime::local(2026, 3, 10, 10, 0));  // local, never stored
  }
}

TEST_F(ChartDataHelperTest, OtherDaysKeepTheirStoredRows) {
  setNow(DateTime::local(2026, 3, 10, 10, 7));
  const std::vector<HourlyCategoryAggregate> stored = {storedRow(DateTime::local(2026, 3, 9, 10), 1, 900)};
  const auto sessions = day(DateTime::local(2026, 3, 10, 10), {{5, kDeep}});
  const auto rows = ChartDataHelper::getAggregatesForDay(sessions, stored, DateTime::local(2026, 3, 9, 12));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, stored[0].id);
  EXPECT_TRUE(ChartDataHelper::getAggregatesForDay({}, {}, DateTime::local(2026, 3, 10)).empty());
}

TEST_F(ChartDataHelperTest, TrackedSecondsCountOverlapsOnce) {
  setNow(DateTime::local(2026, 3, 10, 11, 0, 0, 250));
  auto at = [](int h, int m, int s = 0, int ms = 0) { return DateTime::local(2026, 3, 10, h, m, s, ms); };
  auto span = [](DateTime from, DateTime to) {
    AppSession s{.appName = "App", .startTime = from, .endTime = to};
    return s;
  };
  AppSession open{.appName = "App", .startTime = at(10, 45)};
  struct Case {
    const char* name;
    std::vector<AppSession> sessions;
    DateTime start, end;
    std::int64_t want;
  };
  const Case cases[] = {
      {"overlap merged", {span(at(9, 0), at(10, 0)), span(at(9, 30), at(10, 30))}, at(9, 0), at(12, 0), 5400},
      {"clipped to the range", {span(at(8, 0), at(9, 30))}, at(9, 0), at(12, 0), 1800},
      {"open session runs to now", {open}, at(9, 0), at(12, 0), 900},
      {"open session cut at the range end", {open}, at(9, 0), at(10, 50), 300},
      {"nothing in range", {span(at(7, 0), at(8, 0))}, at(9, 0), at(12, 0), 0},
      {"touching pieces join",
       {span(at(9, 0, 0, 500), at(9, 0, 1, 250)), span(at(9, 0, 1, 250), at(9, 0, 2))},
       at(9, 0),
       at(12, 0),
       1},
      {"each run truncated on its own",
       {span(at(9, 0, 0), at(9, 0, 1, 500)), span(at(9, 0, 2), at(9, 0, 3, 500))},
       at(9, 0),
       at(12, 0),
       2},
      {"no sessions", {}, at(9, 0), at(12, 0), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChartDataHelper::trackedSecondsForRange(c.sessions, c.start, c.end), c.want) << c.name;
  }
}

TEST_F(ChartDataHelperTest, DailyTotalsGroupBlocksByLocalDay) {
  // 23:15 UTC on 1 March is 00:15 on 2 March in Berlin.
  const std::vector<HourlyCategoryAggregate> rows = {
      {.hour = DateTime::utc(2026, 3, 1, 23, 15), .durationSeconds = 600},
      {.hour = DateTime::utc(2026, 3, 1, 22, 45), .durationSeconds = 300},
      {.hour = DateTime::utc(2026, 3, 2, 8, 0), .durationSeconds = 900},
      {.hour = DateTime::utc(2026, 3, 28, 23, 30), .durationSeconds = 60},  // 29 March, the DST day
      {.hour = DateTime::utc(2026, 3, 29, 21, 45), .durationSeconds = 60},  // 23:45 CEST on the 29th
  };
  const auto totals = ChartDataHelper::dailyTotals(rows);
  ASSERT_EQ(totals.size(), 3u);
  EXPECT_EQ(totals[0].first, DateTime::local(2026, 3, 2));
  EXPECT_EQ(totals[0].second, 1500);
  EXPECT_EQ(totals[1].first, DateTime::local(2026, 3, 1));
  EXPECT_EQ(totals[1].second, 300);
  EXPECT_EQ(totals[2].first, DateTime::local(2026, 3, 29));
  EXPECT_EQ(totals[2].second, 120);
  EXPECT_TRUE(ChartDataHelper::dailyTotals({}).empty());
}

}  // namespace
}  // namespace tovra

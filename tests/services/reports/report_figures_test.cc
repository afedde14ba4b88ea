// The reports' figures from stored rows: the range's block rows with today's block live, each day's
// metrics (live today, else the summary, else zero), hours per group, the trend and the insights.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/core/async/scheduler.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/services/reports/report_aggregates.h"
#include "app/services/reports/report_category_data.h"
#include "app/services/reports/report_day_metrics.h"
#include "app/services/reports/report_insights.h"
#include "app/services/reports/report_trend.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;
using models::DailySummary;
using models::HourlyCategoryAggregate;

const auto kCoding = std::make_shared<const Category>(Category{.id = 1, .displayName = "Coding", .isFocusCategory = true});
const auto kMeetings = std::make_shared<const Category>(Category{.id = 2, .displayName = "Meetings", .isWorkCategory = true});
const auto kSocial = std::make_shared<const Category>(Category{.id = 3, .displayName = "Social"});

HourlyCategoryAggregate block(std::shared_ptr<const Category> category, DateTime localStart, std::int64_t seconds) {
  return {.id = localStart.toIso8601String(), .category = std::move(category), .hour = localStart.toUtc(),
          .durationSeconds = seconds};
}

DailySummary summary(DateTime day, double score, std::int64_t focusSeconds, std::int64_t switches) {
  return {.date = day, .efficiencyScore = score, .focusSeconds = focusSeconds, .switchCount = switches};
}

// Monday 15 June 2026, 12:07, in Berlin.
class ReportFiguresTest : public ::testing::Test {
 protected:
  ReportFiguresTest() { scheduler.setNowMicros(now.microsecondsSinceEpoch()); }
  ReportToday today() { return {now, &todaySessions, &categories, nullptr}; }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
  VirtualScheduler scheduler;
  ScopedScheduler scope{scheduler};
  DateTime now = DateTime::local(2026, 6, 15, 12, 7);
  std::vector<AppSession> todaySessions;
  CategoryMap categories;
};

TEST_F(ReportFiguresTest, RangeRowsAreTheRangesDaysWithTodaysRunningBlockLive) {
  todaySessions.push_back(AppSession{.appName = "Editor", .category = kCoding, .startTime = DateTime::local(2026, 6, 15, 12, 0),
                                     .endTime = DateTime::local(2026, 6, 15, 12, 5), .durationSeconds = 300});
  const std::vector<HourlyCategoryAggregate> stored = {
      block(kCoding, DateTime::local(2026, 6, 8, 23, 45), 900),   // the day before the week
      block(kCoding, DateTime::local(2026, 6, 9, 0, 0), 600),     // its first block
      block(kMeetings, DateTime::local(2026, 6, 12, 10, 0), 900),
      block(kCoding, DateTime::local(2026, 6, 15, 12, 0), 60),    // today's running block: replaced
      block(kCoding, DateTime::local(2026, 6, 15, 11, 45), 900),  // today's finished block: kept
      block(kCoding, DateTime::local(2026, 6, 16, 0, 0), 900),    // after the range
  };
  const ReportRange week = report_ranges::rangeFor(now, ReportInterval::weekly);
  const auto rows = report_aggregates::forRange(stored, week, todaySessions, now);
  std::vector<std::pair<std::string, std::int64_t>> got;
  for (const auto& row : rows) got.emplace_back(row.hour.toLocal().toIso8601String().substr(0, 16), row.durationSeconds);
  const std::vector<std::pair<std::string, std::int64_t>> want = {
      {"2026-06-09T00:00", 600}, {"2026-06-12T10:00", 900}, {"2026-06-15T11:45", 900}, {"2026-06-15T12:00", 300}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(rows.back().id.value_or(""), "temp-current-block-1");
}

TEST_F(ReportFiguresTest, DayMetricsAreLiveTodayElseTheSummaryElseZero) {
  todaySessions.push_back(AppSession{.appName = "Editor", .category = kCoding, .startTime = DateTime::local(2026, 6, 15, 9, 0),
                                     .endTime = DateTime::local(2026, 6, 15, 11, 0), .durationSeconds = 7200});
  const std::vector<DailySummary> summaries = {
      summary(DateTime::local(2026, 6, 12), 40, 3600, 4), summary(DateTime::local(2026, 6, 12), 70, 7200, 6),
      summary(DateTime::local(2026, 6, 15), 10, 60, 1)};  // today's stored summary is not used
  const auto byDay = report_day_metrics::summariesByDay(summaries, DateTime::local(2026, 6, 9), DateTime::local(2026, 6, 16));
  // The later of two summaries on one date wins.
  EXPECT_EQ(report_day_metrics::resolve(DateTime::local(2026, 6, 12), byDay, today()), (DayMetrics{6, 70, 2}));
  // A past day with blocks but no summary scores zero.
  EXPECT_EQ(report_day_metrics::resolve(DateTime::local(2026, 6, 11), byDay, today()), DayMetrics{});
  const DayMetrics live = report_day_metrics::resolve(DateTime::local(2026, 6, 15), byDay, today());
  EXPECT_EQ(live.focusHours, 2.0);
  EXPECT_EQ(live.efficiencyScore, 100.0);
}

TEST_F(ReportFiguresTest, RowsWithoutAKnownCategoryOrWithTheMiscIdsAreMiscellaneous) {
  categories.put(1, *kCoding);
  categories.put(2, *kMeetings);
  // The user made Social a work category: the effective one decides.
  Category socialAsWork = *kSocial;
  socialAsWork.isWorkCategory = true;
  categories.put(3, socialAsWork);
  std::vector<HourlyCategoryAggregate> rows = {
      block(kCoding, DateTime::local(2026, 6, 1, 9), 3600),
      block(kSocial, DateTime::local(2026, 6, 1, 10), 1800),
      block(nullptr, DateTime::local(2026, 6, 1, 11), 900),
      block(std::make_shared<const Category>(Category{.id = 9, .displayName = "Misc", .isWorkCategory = true}),
            DateTime::local(2026, 6, 1, 12), 900),
      block(std::make_shared<const Category>(Category{.id = 10, .displayName = "Do Not Track", .isFocusCategory = true}),
            DateTime::local(2026, 6, 1, 13), 900),
      block(kMeetings, DateTime::local(2026, 6, 1, 14), 0),
  };
  // An id of a category the user does not have: the row's own category.
  HourlyCategoryAggregate unknown = block(kMeetings, DateTime::local(2026, 6, 1, 15), 3600);
  unknown.categoryId = 77;
  rows.push_back(unknown);
  const PeriodCategoryData data = report_category_data::compile(rows, categories);
  EXPECT_EQ(data, (PeriodCategoryData{1.0, 1.5, 0, 0.75}));
}

TEST_F(ReportFiguresTest, TrendPointsPerIntervalShowMissingAndFutureDaysAsZero) {
  const std::vector<DailySummary> summaries = {summary(DateTime::local(2026, 6, 1), 80, 7200, 3),
                                               summary(DateTime::local(2026, 6, 9), 60, 3600, 2),
                                               summary(DateTime::local(2026, 5, 31), 50, 3600, 2)};
  {
    const DateTime selected = DateTime::local(2026, 6, 10);
    const auto points = report_trend::points(ReportInterval::daily, selected,
                                             report_ranges::rangeFor(selected, ReportInterval::daily), summaries, today());
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(points.front().label, "Thu");
    EXPECT_EQ(points.front().date, DateTime::local(2026, 6, 4));
    EXPECT_EQ(points[5].score, 60);  // the 9th
    EXPECT_EQ(points[6].score, 0);   // the selected day has no summary
  }
  {
    const auto range = report_ranges::rangeFor(now, ReportInterval::monthly);
    const auto points = report_trend::points(ReportInterval::monthly, now, range, summaries, today());
    ASSERT_EQ(points.size(), 30u);
    // A summary on the range's first day counts; the day before the range does not.
    EXPECT_EQ(points[0].label, "1");
    EXPECT_EQ(points[0].score, 80);
    EXPECT_EQ(points[0].focusHours, 2);
    EXPECT_EQ(points[29].score, 0);
  }
  {
    const auto range = report_ranges::rangeFor(now, ReportInterval::yearly);
    const auto points = report_trend::points(ReportInterval::yearly, now, range, summaries, today());
    ASSERT_EQ(points.size(), 12u);
    EXPECT_EQ(points.front().label, "Jul");
    EXPECT_EQ(points.back().label, "Jun");
    EXPECT_EQ(points.back().date, DateTime::local(2026, 6, 1));
    // June: 80 and 60 over the fifteen days up to today; today has no sessions.
    EXPECT_DOUBLE_EQ(points.back().score, 140.0 / 15);
    EXPECT_DOUBLE_EQ(points.back().focusHours, 3);
    EXPECT_DOUBLE_EQ(points[10].score, 50.0 / 31);  // May
  }
}

TEST_F(ReportFiguresTest, AverageScoreLeavesOutDaysThatHaveNotHappened) {
  // Today (the 15th) scores 100 live; past days without a summary still count as zero.
  todaySessions.push_back(AppSession{.appName = "Editor", .category = kCoding, .startTime = DateTime::local(2026, 6, 15, 9, 0),
                                     .endTime = DateTime::local(2026, 6, 15, 11, 0), .durationSeconds = 7200});
  const std::vector<DailySummary> summaries = {
      summary(DateTime::local(2026, 5, 10), 62, 0, 0), summary(DateTime::local(2026, 6, 1), 80, 0, 0),
      summary(DateTime::local(2026, 6, 9), 60, 0, 0), summary(DateTime::local(2026, 6, 12), 40, 0, 0)};
  enum class Figure { insights, trendsLastPoint };
  struct Case {
    const char* what;
    ReportInterval interval;
    DateTime selected;
    Figure figure;
    double average;
  };
  const Case cases[] = {
      {"a past month: all its days", ReportInterval::monthly, DateTime::local(2026, 5, 20), Figure::insights, 62.0 / 31},
      {"the current month: up to today", ReportInterval::monthly, now, Figure::insights, 280.0 / 15},
      {"a month to come: nothing yet", ReportInterval::monthly, DateTime::local(2026, 7, 3), Figure::insights, 0},
      {"the yearly trend's current month", ReportInterval::yearly, now, Figure::trendsLastPoint, 280.0 / 15},
      {"the yearly trend's past month", ReportInterval::yearly, DateTime::local(2026, 5, 20), Figure::trendsLastPoint,
       62.0 / 31},
      {"a week ending today", ReportInterval::weekly, now, Figure::insights, 200.0 / 7},
      {"a week ending after today: the 12th to the 15th", ReportInterval::weekly, DateTime::local(2026, 6, 18),
       Figure::insights, 140.0 / 4},
  };
  for (const Case& c : cases) {
    const ReportRange range = report_ranges::rangeFor(c.selected, c.interval);
    double got = 0;
    if (c.figure == Figure::insights) {
      const auto days = report_insights::insightDays(c.interval, c.selected, range, summaries, today());
      got = report_insights::compute(c.interval, c.selected, days, {}, {}, categories, today()).averageScore;
    } else {
      got = report_trend::points(c.interval, c.selected, range, summaries, today()).back().score;
    }
    EXPECT_DOUBLE_EQ(got, c.average) << c.what;
  }
}

TEST_F(ReportFiguresTest, InsightValues) {
  categories.put(1, *kCoding);
  categories.put(2, *kMeetings);
  struct Case {
    const char* what;
    std::vector<HourlyCategoryAggregate> rows;
    const char* peak;
    double meetingLoad;
  };
  const Case cases[] = {
      {"nothing tracked", {}, "No Focus", 0},
      {"no deep work", {block(kMeetings, DateTime::local(2026, 6, 2, 9), 3600)}, "No Focus", 100},
      {"a tie goes to the earlier hour",
       {block(kCoding, DateTime::local(2026, 6, 2, 14), 3600), block(kCoding, DateTime::local(2026, 6, 3, 9, 15), 3600),
        block(kCoding, DateTime::local(2026, 6, 3, 11), 1800), block(kMeetings, DateTime::local(2026, 6, 4, 10), 2 * 3600),
        block(kSocial, DateTime::local(2026, 6, 5, 10), 3 * 3600 + 1800)},
       "9:00 AM", 25},
      {"midnight", {block(kCoding, DateTime::local(2026, 6, 2, 0, 30), 600)}, "12:00 AM", 0},
      {"afternoon", {block(kCoding, DateTime::local(2026, 6, 2, 15), 600)}, "3:00 PM", 0},
  };
  const auto range = report_ranges::rangeFor(DateTime::local(2026, 6, 10), ReportInterval::monthly);
  for (const Case& c : cases) {
    const PeriodCategoryData data = report_category_data::compile(c.rows, categories);
    const auto days = report_insights::insightDays(ReportInterval::monthly, DateTime::local(2026, 6, 10), range, {}, today());
    const InsightValues v =
        report_insights::compute(ReportInterval::monthly, DateTime::local(2026, 6, 10), days, data, c.rows, categories, today());
    EXPECT_EQ(v.peakFocusHour, c.peak) << c.what;
    EXPECT_DOUBLE_EQ(v.meetingLoad, c.meetingLoad) << c.what;
    if (c.rows.empty()) {
      EXPECT_EQ(v.switchesPerHour, 0) << c.what;
      EXPECT_EQ(v.averageScore, 0) << c.what;
    }
  }
}

TEST_F(ReportFiguresTest, DailyInsightsOfTodayAreLiveAndOtherDaysTakeTheRangesFirstSummary) {
  todaySessions.push_back(AppSession{.appName = "Editor", .category = kCoding, .startTime = DateTime::local(2026, 6, 15, 9, 0),
                                     .endTime = DateTime::local(2026, 6, 15, 10, 0), .durationSeconds = 3600});
  todaySessions.push_back(AppSession{.appName = "Chat", .category = kSocial, .startTime = DateTime::local(2026, 6, 15, 10, 0),
                                     .endTime = DateTime::local(2026, 6, 15, 11, 0), .durationSeconds = 3600});
  const auto todayRange = report_ranges::rangeFor(now, ReportInterval::daily);
  const auto days = report_insights::insightDays(ReportInterval::daily, now, todayRange, {}, today());
  const InsightValues live = report_insights::compute(ReportInterval::daily, now, days, {}, {}, categories, today());
  EXPECT_EQ(live.focusHours, 1);
  EXPECT_EQ(live.totalHours, 2);

  const DateTime past = DateTime::local(2026, 6, 12);
  const std::vector<DailySummary> summaries = {summary(past, 30, 0, 1), summary(past, 90, 0, 1)};
  const auto pastDays = report_insights::insightDays(ReportInterval::daily, past,
                                                     report_ranges::rangeFor(past, ReportInterval::daily), summaries, today());
  ASSERT_EQ(pastDays.size(), 1u);
  EXPECT_EQ(pastDays.front().efficiencyScore, 30);
}

}  // namespace
}  // namespace tovra

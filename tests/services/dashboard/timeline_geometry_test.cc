#include "app/services/dashboard/timeline_geometry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/test_env.h"

namespace tovra::timeline {
namespace {

using models::AppSession;
using models::SessionBlock;
using models::TimelineViewport;
using std::chrono::minutes;
using std::chrono::seconds;

const DateTime kDay = DateTime::local(2026, 3, 5);

AppSession session(int hour, int minute, int lengthMinutes, bool running = false) {
  AppSession s{.id = std::to_string(hour * 60 + minute), .appName = "Code",
               .startTime = DateTime::local(2026, 3, 5, hour, minute), .durationSeconds = lengthMinutes * 60};
  if (!running) s.endTime = s.startTime + minutes(lengthMinutes);
  return s;
}

TEST(TimelineGeometry, TheWholeDayHasTwelveLabelsAndAnUnlabelledLastLine) {
  const auto all = ticks(kDay, TimelineViewport(0, 1440));
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all.front().label, "12 AM");
  EXPECT_EQ(all[11].label, "10 PM");
  EXPECT_DOUBLE_EQ(all.back().minute, 1440);
  EXPECT_FALSE(all.back().label.has_value());

  const auto narrow = ticks(kDay, TimelineViewport(600, 15));
  ASSERT_EQ(narrow.size(), 4u);
  EXPECT_EQ(narrow[0].label, "10:00 AM");
  EXPECT_EQ(narrow[1].label, "10:05 AM");
}

TEST(TimelineGeometry, ZoomKeepsTheAnchorAndChangesNothingAtTheLimits) {
  const TimelineViewport v(600, 120);
  // Upwards narrows around the pointer: at the left edge the start stays, at the right edge the end.
  auto left = scrolled(v, 0, 1000, 0, -100);
  ASSERT_TRUE(left);
  EXPECT_DOUBLE_EQ(left->start(), 600);
  EXPECT_LT(left->span(), 120);
  auto right = scrolled(v, 1000, 1000, 0, -100);
  ASSERT_TRUE(right);
  EXPECT_NEAR(right->start() + right->span(), 720, 1e-9);
  // A scroll of 100 downwards widens by about 1.65.
  EXPECT_NEAR(scrolled(v, 500, 1000, 0, 100)->span(), 120 * 1.6487, 0.01);
  EXPECT_FALSE(scrolled(TimelineViewport(600, 15), 500, 1000, 0, -100));
  EXPECT_FALSE(scrolled(TimelineViewport(0, 1440), 500, 1000, 0, 100));
  EXPECT_FALSE(scrolled(v, 500, 0, 0, 100)) << "no width, no zoom";
}

TEST(TimelineGeometry, HorizontalScrollPansAndStopsAtTheDaysEdges) {
  EXPECT_EQ(*scrolled(TimelineViewport(600, 120), 0, 1000, 100, 10), TimelineViewport(624, 120));
  EXPECT_EQ(*scrolled(TimelineViewport(30, 120), 0, 1000, -1000, 0), TimelineViewport(0, 120));
  EXPECT_FALSE(scrolled(TimelineViewport(0, 120), 0, 1000, -1000, 0));
  EXPECT_FALSE(scrolled(TimelineViewport(1320, 120), 0, 1000, 1000, 0));
}

TEST(TimelineGeometry, ARunningSessionEndsAtItsStartPlusItsDuration) {
  EXPECT_EQ(sessionEnd(session(9, 0, 25, true)), DateTime::local(2026, 3, 5, 9, 25));
  AppSession idle = session(9, 0, 0, true);
  EXPECT_FALSE(isCounted(idle));
}

TEST(TimelineGeometry, HoverSnapsToABlockWithinTheMargin) {
  const std::vector<SessionBlock> blocks = SessionBlock::groupSessions({session(9, 0, 30)});
  ASSERT_EQ(blocks.size(), 1u);
  const TimelineViewport whole(0, 1440);
  EXPECT_EQ(snapMarginSeconds(whole), 600);
  EXPECT_EQ(hoveredBlockAt(blocks, DateTime::local(2026, 3, 5, 9, 35), snapMarginSeconds(whole)), 0u);
  EXPECT_FALSE(hoveredBlockAt(blocks, DateTime::local(2026, 3, 5, 9, 41), snapMarginSeconds(whole)));
  const TimelineViewport hour(540, 60);
  EXPECT_EQ(snapMarginSeconds(hour), 30);
  EXPECT_FALSE(hoveredBlockAt(blocks, DateTime::local(2026, 3, 5, 9, 31), snapMarginSeconds(hour)));
  EXPECT_EQ(snapMarginSeconds(TimelineViewport(0, 720)), 300);
}

TEST(TimelineGeometry, ATapOpensTheSessionUnderItOrTheNearestStartWithinTheMargin) {
  const std::vector<AppSession> sessions = {session(9, 0, 30), session(10, 0, 0), session(11, 0, 10)};
  EXPECT_EQ(tappedSessionAt(sessions, DateTime::local(2026, 3, 5, 9, 10), 30), 0u);
  EXPECT_EQ(tappedSessionAt(sessions, DateTime::local(2026, 3, 5, 10, 55), 600), 2u);
  EXPECT_FALSE(tappedSessionAt(sessions, DateTime::local(2026, 3, 5, 10, 55), 30));
  EXPECT_FALSE(tappedSessionAt(sessions, DateTime::local(2026, 3, 5, 10, 0), 30)) << "a session of 0 s is never hit";
}

TEST(TimelineGeometry, PointerTimeIsMidnightPlusTheWholeMinutes) {
  EXPECT_EQ(pointerTime(kDay, TimelineViewport(0, 1440), 500, 1000), DateTime::local(2026, 3, 5, 12, 0));
  EXPECT_EQ(pointerTime(kDay, TimelineViewport(600, 15), 999, 1000), DateTime::local(2026, 3, 5, 10, 14));
  EXPECT_DOUBLE_EQ(xForMinutes(720, TimelineViewport(600, 240), 800), 400);
}

// Nothing is drawn in an hour the clocks skip, so pointing there finds no time (read as the hour after
// the jump, it would hit what is drawn an hour to the right).
TEST(TimelineGeometry, PointingIntoASkippedHourFindsNoTime) {
  const TimelineViewport whole(0, 1440);
  const struct {
    const char* zone;
    int month, day;
    double minute;
    std::optional<const char*> want;
  } cases[] = {
      {"Europe/Berlin", 3, 29, 119, "2026-03-29T01:59:00.000"},
      {"Europe/Berlin", 3, 29, 120, std::nullopt},
      {"Europe/Berlin", 3, 29, 150, std::nullopt},
      {"Europe/Berlin", 3, 29, 179, std::nullopt},
      {"Europe/Berlin", 3, 29, 180, "2026-03-29T03:00:00.000"},
      {"Europe/Berlin", 10, 25, 150, "2026-10-25T02:30:00.000"},  // a repeated hour is drawn, once
      {"Australia/Lord_Howe", 10, 4, 120, std::nullopt},
      {"Australia/Lord_Howe", 10, 4, 149, std::nullopt},
      {"Australia/Lord_Howe", 10, 4, 150, "2026-10-04T02:30:00.000"},
      {"America/Havana", 3, 8, 30, std::nullopt},
  };
  for (const auto& c : cases) {
    testing::ScopedTimeZone tz{c.zone};
    const std::optional<DateTime> at = pointerTime(DateTime::local(2026, c.month, c.day), whole, c.minute + 0.5, 1440);
    EXPECT_EQ(at ? std::optional<std::string>(at->toIso8601String()) : std::nullopt,
              c.want ? std::optional<std::string>(*c.want) : std::nullopt)
        << c.zone << " " << c.day << " minute " << c.minute;
  }
}

TEST(TimelineGeometry, TheTooltipStaysWithinTheChartAndANarrowChartKeepsTheLeftEdge) {
  EXPECT_DOUBLE_EQ(tooltipLeft(500, 1000), 380);
  EXPECT_DOUBLE_EQ(tooltipLeft(10, 1000), 12);
  EXPECT_DOUBLE_EQ(tooltipLeft(990, 1000), 748);
  EXPECT_DOUBLE_EQ(tooltipLeft(100, 200), 12);
  EXPECT_DOUBLE_EQ(tooltipLeft(150, 263), 12);
}

// The chart's labels are wall-clock hours; bars, the pointer and the labels must agree on the 23-hour
// day of 29 Mar 2026 and on the 25-hour day of 25 Oct 2026 in Berlin, whose last hour stays reachable,
// and on 8 Mar 2026 in Havana, whose clocks jump from 00:00 to 01:00 so that the day begins at 01:00.
TEST(TimelineGeometry, OnClockChangeDaysBarsPointerAndLabelsAgree) {
  const TimelineViewport whole(0, 1440);
  const struct {
    const char* what;
    const char* zone;
    int month, day;
    int hour, minute;
    double wantMinute;
  } cases[] = {
      {"29 Mar 10:00", "Europe/Berlin", 3, 29, 10, 0, 600},
      {"29 Mar 23:30", "Europe/Berlin", 3, 29, 23, 30, 1410},
      {"25 Oct 10:00", "Europe/Berlin", 10, 25, 10, 0, 600},
      {"25 Oct 23:30", "Europe/Berlin", 10, 25, 23, 30, 1410},
      {"an ordinary day 23:30", "Europe/Berlin", 10, 24, 23, 30, 1410},
      {"Havana 8 Mar 10:00", "America/Havana", 3, 8, 10, 0, 600},
      {"Havana 8 Mar 01:00, the day's first instant", "America/Havana", 3, 8, 1, 0, 60},
  };
  for (const auto& c : cases) {
    testing::ScopedTimeZone tz{c.zone};
    const DateTime day = DateTime::local(2026, c.month, c.day, 12);
    const DateTime time = DateTime::local(2026, c.month, c.day, c.hour, c.minute);
    EXPECT_DOUBLE_EQ(minuteOf(day, time), c.wantMinute) << c.what;
    EXPECT_DOUBLE_EQ(minuteAfterMidnight(dayStart(day), time), c.wantMinute) << c.what;
    EXPECT_EQ(pointerTime(day, whole, c.wantMinute + 0.5, 1440), time) << c.what;
  }

  testing::ScopedTimeZone tz{"Europe/Berlin"};
  for (const DateTime& day : {DateTime::local(2026, 3, 29), DateTime::local(2026, 10, 25)}) {
    const auto all = ticks(day, whole);
    ASSERT_EQ(all.size(), 13u) << day;
    EXPECT_EQ(all[1].label, "2 AM") << day;
    EXPECT_EQ(all[2].label, "4 AM") << day;
    EXPECT_EQ(all[11].label, "10 PM") << day;
  }

  // A session in the last hour of 25 Oct: hover and tap reach it from its place on the chart.
  const DateTime autumn = DateTime::local(2026, 10, 25);
  AppSession last{.id = "late", .appName = "Code", .startTime = DateTime::local(2026, 10, 25, 23, 10),
                  .durationSeconds = 40 * 60};
  last.endTime = last.startTime + minutes(40);
  const auto blocks = SessionBlock::groupSessions({last});
  ASSERT_EQ(blocks.size(), 1u);
  const std::optional<DateTime> under = pointerTime(autumn, TimelineViewport(1380, 60), 500, 1000);  // 23:30
  ASSERT_TRUE(under);
  EXPECT_EQ(hoveredBlockAt(blocks, *under, 30), 0u);
  EXPECT_EQ(tappedSessionAt({last}, *under, 30), 0u);
}

}  // namespace
}  // namespace tovra::timeline

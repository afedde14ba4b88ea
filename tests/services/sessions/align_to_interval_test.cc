#include "app/services/sessions/align_to_interval.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace tovra {
namespace {

TEST(AlignToInterval, FloorsToEpochAlignedQuarterHoursKeepingTheZoneFlag) {
  testing::ScopedTimeZone tz("Asia/Kolkata");  // +05:30: blocks still fall on local quarter hours
  struct Case {
    DateTime time;
    DateTime want;
  };
  const Case cases[] = {
      {DateTime::local(2026, 3, 10, 10, 7, 31, 500), DateTime::local(2026, 3, 10, 10, 0)},
      {DateTime::local(2026, 3, 10, 10, 15), DateTime::local(2026, 3, 10, 10, 15)},
      {DateTime::local(2026, 3, 10, 10, 29, 59, 999, 999), DateTime::local(2026, 3, 10, 10, 15)},
      {DateTime::utc(2026, 3, 5, 14, 29, 1), DateTime::utc(2026, 3, 5, 14, 15)},
      {DateTime::fromMicrosecondsSinceEpoch(-1, true), DateTime::utc(1969, 12, 31, 23, 45)},
  };
  for (const auto& c : cases) {
    const DateTime got = alignToInterval(c.time);
    EXPECT_EQ(got, c.want) << c.time;  // == also compares the UTC flag
  }
}

TEST(AlignToInterval, AcrossAClockChange) {
  testing::ScopedTimeZone tz("Europe/Berlin");
  // 03:10 CEST just after the spring-forward jump lies in the 03:00 block.
  EXPECT_EQ(alignToInterval(DateTime::local(2026, 3, 29, 3, 10)), DateTime::local(2026, 3, 29, 3, 0));
  // On the fall-back day the repeated 02:xx hour aligns on either offset.
  const DateTime secondTwoFifty = DateTime::utc(2026, 10, 25, 1, 50).toLocal();  // 02:50 CET
  EXPECT_EQ(alignToInterval(secondTwoFifty), DateTime::utc(2026, 10, 25, 1, 45).toLocal());
}

}  // namespace
}  // namespace tovra

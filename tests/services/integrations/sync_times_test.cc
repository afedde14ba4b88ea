#include "app/services/integrations/sync_times.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

using namespace sync_times;

TEST(SyncTimes, RemoteTimesAreInstantsAndUnreadableOnesAreAbsent) {
  struct Case { std::optional<std::string_view> text; std::optional<DateTime> want; };
  const Case cases[] = {
      {"2026-03-05T08:00:00Z", DateTime::utc(2026, 3, 5, 8)},
      {"2026-03-05T09:30:00.250+01:30", DateTime::utc(2026, 3, 5, 8, 0, 0, 250)},
      {"not a time", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = parseRemoteTime(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text.value_or("(none)");
    if (got) {
      EXPECT_TRUE(got->isAtSameMomentAs(*c.want)) << *c.text;
      EXPECT_FALSE(got->isUtc()) << *c.text;  // becomes a local schedule as it is
    }
  }
}

TEST(SyncTimes, OutgoingTimesAreTheUtcZFormOrTheZeroFilledLocalDate) {
  EXPECT_EQ(utcIsoText(DateTime::utc(2026, 3, 5, 8, 0)), "2026-03-05T08:00:00.000Z");
  EXPECT_EQ(utcIsoText(DateTime::utc(2026, 3, 5, 8, 0).toLocal()), "2026-03-05T08:00:00.000Z");
  EXPECT_EQ(localDateText(DateTime::local(987, 1, 2, 23, 59)), "0987-01-02");
}

TEST(SyncTimes, AMissingStartOrEndIsFilledWithTheEstimateOrThirtyMinutes) {
  const DateTime ten = DateTime::local(2026, 3, 5, 10, 0);
  const models::Task estimated{.title = "e", .estimatedDurationMinutes = 90};
  const models::Task plain{.title = "p"};
  EXPECT_EQ(startBeforeEnd(estimated, ten), DateTime::local(2026, 3, 5, 8, 30));
  EXPECT_EQ(startBeforeEnd(plain, ten), DateTime::local(2026, 3, 5, 9, 30));
  EXPECT_EQ(endAfterStart(plain, ten), DateTime::local(2026, 3, 5, 10, 30));
}

}  // namespace
}  // namespace tovra

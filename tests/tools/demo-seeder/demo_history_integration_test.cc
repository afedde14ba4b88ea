// The demo seeder's days as the app meets them: the app's own rebuild of a seeded day finds the
// seeder's block rows under the ids it gives them itself.
#include "tools/demo-seeder/demo_history.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "app/models/hourly_category_aggregate.h"
#include "app/services/aggregation/aggregation_service.h"
#include "tests/store/app_repository_fixture.h"
#include "tools/demo-seeder/demo_day.h"

namespace tovra {
namespace {

using models::HourlyCategoryAggregate;

class DemoHistoryTest : public testing::RepositoryTest {
 protected:
  DemoHistoryTest() {
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
    clock.setNowMicros(DateTime::local(2026, 3, 5, 17, 58).microsecondsSinceEpoch());
    configure();
  }

  // (block, category) -> the id and seconds of each stored row.
  std::map<std::pair<std::string, std::int64_t>, std::vector<std::pair<std::string, std::int64_t>>> blocks() {
    std::map<std::pair<std::string, std::int64_t>, std::vector<std::pair<std::string, std::int64_t>>> out;
    for (const auto& row : runUntilComplete(repository().localDatabase().get<HourlyCategoryAggregate>()))
      out[{row.hour.toUtc().toIso8601String(), row.categoryId.value_or(-1)}].emplace_back(row.id.value_or(""), row.durationSeconds);
    return out;
  }

  testing::ScopedTimeZone tz{"Europe/Berlin"};
};

// Every block of a seeded day counted twice after the app's first rebuild (the reports showed a day's
// bar at twice its logged time): the rebuild finds the seeded rows as its own, same ids, same values.
TEST_F(DemoHistoryTest, TheAppsRebuildOfASeededDayKeepsOneRowPerBlock) {
  const std::string user = "demo-user";
  const DateTime now = DateTime::now();
  const demo::DemoDay day = demo::demoDay(now, user);
  const demo::DemoHistory history = demo::demoHistory(now, user, day.categories);
  const DateTime yesterday = DateTime::local(2026, 3, 4);
  for (const auto& category : day.categories) runUntilComplete(repository().localDatabase().upsert(category));
  for (const auto& session : history.sessions)
    if (session.startTime.startOfLocalDay() == yesterday) runUntilComplete(repository().localDatabase().upsert(session));
  for (const auto& row : history.aggregates)
    if (row.hour.toLocal().startOfLocalDay() == yesterday) runUntilComplete(repository().localDatabase().upsert(row));
  const auto seeded = blocks();
  ASSERT_FALSE(seeded.empty());

  runUntilComplete(AggregationService().rebuildDay(repository(), *preferences, user, yesterday));

  EXPECT_EQ(blocks(), seeded);
}

}  // namespace
}  // namespace tovra

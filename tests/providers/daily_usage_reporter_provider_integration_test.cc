// The daily usage reporter in the provider graph, kept alive by the root: nothing at creation, the
// previous day reported at the first hourly tick, and no tick once the graph is gone.
#include <gtest/gtest.h>

#include <chrono>

#include "app/core/ids/uuid.h"
#include "app/providers/root_keep_alive.h"
#include "app/providers/service_providers.h"
#include "app/services/analytics/daily_usage_reporter.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using testing::settle;

class DailyUsageReporterProviderTest : public testing::ProviderGraphTest {
 protected:
  DailyUsageReporterProviderTest() { configure(); }

  std::optional<std::string> reportedDay() const { return preferences->getString(DailyUsageReporter::kLastDayKey); }
};

TEST_F(DailyUsageReporterProviderTest, ReportsTheDayBeforeAtTheFirstHourlyTickNotAtCreation) {
  const DateTime start = DateTime::local(2026, 3, 4, 9, 0);  // the day before the fixture's today
  models::AppSession session{.id = Uuid::v4(), .userId = "local", .appName = "Code", .startTime = start,
                             .endTime = start + 600s, .durationSeconds = 600};
  runUntilComplete(repository().upsert(session));

  std::vector<ProviderSubscription> kept = keepRootProvidersAlive(graph());
  ASSERT_TRUE(graph().exists(dailyUsageReporterProvider));
  settle();
  clock.advance(59min);
  settle();
  EXPECT_EQ(reportedDay(), std::nullopt);

  clock.advance(1min);
  settle();
  EXPECT_EQ(reportedDay(), "2026-03-04");

  kept.clear();
  graph().dispose();
  preferences->setString(DailyUsageReporter::kLastDayKey, "untouched");
  clock.advance(25h);
  settle();
  EXPECT_EQ(reportedDay(), "untouched");
}

}  // namespace
}  // namespace tovra

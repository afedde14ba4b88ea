// ChartDataHelper: the computations the dashboard, reports, calendar, tray title and daily usage report
// share: functional groups and their colours, the day's focus score, the live rows of the running
// 15-minute block, tracked time without double counting, and day totals. Pure: nothing here touches
// storage, and "now" comes from the current Scheduler.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

struct TodayMetrics {
  std::int64_t focusSeconds = 0;
  double score = 0;  // 0..100
  std::int64_t switches = 0;
  std::int64_t totalSeconds = 0;
};

// The user's usual share of deep work over recent days.
struct PersonalBaseline {
  double ratio = 0;  // mean of the days' focus / total, 0..1
  int days = 0;      // the number of days it was taken over
};

class ChartDataHelper {
 public:
  static constexpr std::string_view kDeepWork = "Deep Work";
  static constexpr std::string_view kOperations = "Operations";
  static constexpr std::string_view kPersonal = "Personal";
  static constexpr std::string_view kMiscellaneous = "Miscellaneous";

  // "Miscellaneous" for no category and for the ids 9 and 10; else "Deep Work" when focus (also when
  // work), else "Operations" when work, else "Personal".
  static std::string_view getFunctionalGroup(const models::Category* category);
  // ARGB colour of the category's group.
  static std::uint32_t getGroupColor(const models::Category* category);
  static std::uint32_t groupColor(std::string_view group);

  // The mean deep-work ratio of the days in the 14 days before `now`'s date (today excluded) that have
  // tracked time; none with fewer than three such days.
  static std::optional<PersonalBaseline> calculatePersonalBaseline(const std::vector<models::AppSession>& sessions,
                                                                   const DateTime& now,
                                                                   const CategoryMap* categories = nullptr);

  // 100 × √(focus / total), minus one point per switch per hour (at most 20), plus up to 10 points for
  // beating the personal baseline of `historicalSessions` when given; held in 0..100.
  static TodayMetrics calculateTodayMetrics(const std::vector<models::AppSession>& sessions,
                                            const CategoryMap* categories = nullptr,
                                            const std::vector<models::AppSession>* historicalSessions = nullptr);

  // For today: `aggregates` without the stored rows of the running block, plus one live row per
  // category computed from `sessions` (never stored; ids "temp-current-block-<category id>"). For any
  // other day: `aggregates` unchanged.
  static std::vector<models::HourlyCategoryAggregate> getAggregatesForDay(
      const std::vector<models::AppSession>& sessions, std::vector<models::HourlyCategoryAggregate> aggregates,
      const DateTime& day);

  // Whole seconds of the union of the sessions clipped to [start, end]; a session without end runs to
  // now.
  static std::int64_t trackedSecondsForRange(const std::vector<models::AppSession>& sessions, const DateTime& start,
                                             const DateTime& end);

  // Seconds per local day (keyed by local midnight) of the blocks' start, in first-seen order.
  static std::vector<std::pair<DateTime, std::int64_t>> dailyTotals(
      const std::vector<models::HourlyCategoryAggregate>& aggregates);

 private:
  struct DayStats {
    std::int64_t focusSeconds = 0;
    std::int64_t switches = 0;
    std::int64_t totalSeconds = 0;
  };
  static DayStats _dailyFocusStats(const std::vector<models::AppSession>& sessions, const CategoryMap* categories);
};

}  // namespace tovra

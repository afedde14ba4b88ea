// The data providers: how screens, the tray and the reports read the stored records. Each reads the
// local store (the AI insights the backend), filters in memory, and reads again whenever the refresh
// counter changes. A failed read is the provider's error; only the AI insights catch their own.
//
// Days are local: a record belongs to the day its nominal local start names (the calendar digits it was
// written with), so a session stored as "2026-03-05T08:00:00.000Z" belongs to 2026-03-05 in any zone.
//
// The task providers ask the task service, so they see only the signed-in user's tasks (and those made
// without an account).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/daily_summary.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/project.h"
#include "app/models/project_assignment_rule.h"
#include "app/models/task.h"
#include "app/models/tracking_rule.h"
#include "app/models/user_category_setting.h"
#include "app/platform/state/future_provider.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

// Focus share in percent per day, oldest day first; each day keyed by its local midnight.
using WeeklyStats = std::vector<std::pair<DateTime, double>>;
// Tracked seconds per local day (keyed by local midnight), in first-seen order.
using YearActivity = std::vector<std::pair<DateTime, std::int64_t>>;
// One row of the backend's ai_insights: "eod_summary" and "productivity_insights".
using AiInsights = std::optional<nlohmann::ordered_json>;
// The stretch of time whose tasks tasksForRangeProvider reads.
struct DateRange {
  DateTime start;
  DateTime end;
  friend bool operator==(const DateRange&, const DateRange&) = default;
};
// Per task id, how many stored tasks were copied from it.
using TaskCopyCounts = std::map<std::string, int>;

extern const FutureProvider<std::vector<models::AppSession>> todaySessionsProvider;
extern const FutureProvider<std::vector<models::AppSession>> recentHistoricalSessionsProvider;
extern const FutureProvider<WeeklyStats> weeklyStatsProvider;
extern const FutureProvider<std::vector<models::DailySummary>> dailySummariesProvider;
extern const FutureProvider<std::vector<models::Category>> categoriesProvider;
extern const FutureProvider<std::vector<models::UserCategorySetting>> userCategorySettingsProvider;
extern const FutureProvider<CategoryMap> effectiveCategoriesProvider;
extern const FutureProvider<std::vector<models::TrackingRule>> trackingRulesProvider;
extern const FutureProvider<std::vector<models::Project>> projectsProvider;
extern const FutureProvider<std::vector<models::ProjectAssignmentRule>> projectAssignmentRulesProvider;
extern const FutureProvider<std::vector<std::string>> uniqueAppsProvider;
extern const FutureProvider<std::vector<std::string>> uniqueDomainsProvider;
// By year.
extern const FutureProviderFamily<YearActivity, int> yearActivityProvider;
// By date (its calendar fields as held); none without a signed-in user, without a row, or on failure.
extern const FutureProviderFamily<AiInsights, DateTime> aiInsightsProvider;

// The tasks whose window overlaps the local day named by the date's calendar fields as held, from its
// midnight to the next (a task ending exactly at that midnight is not in it).
extern const FutureProviderFamily<std::vector<models::Task>, DateTime> tasksForDayProvider;
// The tasks whose window overlaps the range, bounds strict.
extern const FutureProviderFamily<std::vector<models::Task>, DateRange> tasksForRangeProvider;
extern const FutureProvider<std::vector<models::Task>> backlogTasksProvider;
// Latest completion first.
extern const FutureProvider<std::vector<models::Task>> completedTasksProvider;
extern const FutureProvider<TaskCopyCounts> taskCopyCountsProvider;

// The computations behind the providers, at a given "now".
namespace data_providers {

// "2026-03-05": the date of `time` in its own zone (local or UTC), zero-filled.
std::string dayKey(const DateTime& time);
// Whether the nominal local start falls on the calendar date of `day` (its year, month and day).
bool startsOnDay(const models::AppSession& session, const CivilFields& day);

// Today's sessions, newest start first.
std::vector<models::AppSession> sessionsOfToday(std::vector<models::AppSession> sessions, const DateTime& now);
// Nominal local starts in the 14 days before today's local midnight; today excluded.
std::vector<models::AppSession> recentHistoricalSessions(std::vector<models::AppSession> sessions, const DateTime& now);
// Today and the six days before: focus 1, work 0.5, no category 0.5, anything else 0, by seconds.
WeeklyStats weeklyStats(const std::vector<models::AppSession>& sessions, const CategoryMap& effective, const DateTime& now);
// Distinct application names, ascending by character code.
std::vector<std::string> uniqueApps(const std::vector<models::AppSession>& sessions);
// Distinct non-empty web domains of the sessions' windows, ascending by character code.
std::vector<std::string> uniqueDomains(const std::vector<models::AppSession>& sessions);
// "2026-03-05" from the date's calendar fields as held; the year without padding.
std::string aiInsightsDate(const DateTime& date);
// Local midnight of the day the date's calendar fields (as held) name, and the next local midnight.
DateRange localDayOf(const DateTime& date);

}  // namespace data_providers
}  // namespace tovra

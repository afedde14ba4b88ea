#include "app/services/analytics/daily_usage_reporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/core/time/date_time.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/analytics/analytics_service.h"
#include "app/services/sessions/chart_data_helper.h"
#include "app/services/sessions/sessions_dated_on.h"

namespace tovra {
namespace {

bool isUncategorised(const models::AppSession& session) {
  if (!session.category) return true;
  std::string name = session.category->displayName;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name == "miscellaneous";
}

bool sameCalendarDay(const CivilFields& a, const CivilFields& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

struct DayReport {
  PreferencesStore* preferences;
  AnalyticsService* analytics;
  DailyUsageReporter::SessionLoader loadSessions;
  DailyUsageReporter::CategoryLoader loadCategories;
  DateTime day;
  std::string dayKey;
};

Task<void> report(DayReport job) {
  std::vector<models::AppSession> sessions = co_await job.loadSessions(sessionsDatedOn(job.day));
  const CivilFields day = job.day.fields();
  // A session that starts before midnight counts wholly for its start day.
  std::erase_if(sessions, [&day](const models::AppSession& s) { return !sameCalendarDay(s.startTime.fields(), day); });
  const CategoryMap categories = co_await job.loadCategories();
  const TodayMetrics metrics = ChartDataHelper::calculateTodayMetrics(sessions, &categories);
  if (metrics.totalSeconds < 1) {
    job.preferences->setString(DailyUsageReporter::kLastDayKey, job.dayKey);
    co_return;
  }
  std::int64_t uncategorised = 0;
  for (const models::AppSession& session : sessions)
    if (isUncategorised(session)) uncategorised += session.durationSeconds.value_or(0);
  const double share = static_cast<double>(uncategorised) * 100.0 / static_cast<double>(metrics.totalSeconds);
  const auto percentage = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::round(share)), 0, 100);
  job.analytics->trackDailySummary(metrics.switches, metrics.focusSeconds, metrics.totalSeconds, percentage,
                                   metrics.score);
  job.preferences->setString(DailyUsageReporter::kLastDayKey, job.dayKey);
}

}  // namespace

DailyUsageReporter::DailyUsageReporter(PreferencesStore& preferences, SessionLoader loadSessions,
                                       CategoryLoader loadCategories, AnalyticsService& analytics)
    : _preferences(preferences),
      _loadSessions(std::move(loadSessions)),
      _loadCategories(std::move(loadCategories)),
      _analytics(analytics) {}

Task<void> DailyUsageReporter::reportYesterday() {
  const DateTime day = DateTime::now().startOfLocalDay().addDays(-1);
  std::string dayKey = day.toIso8601String().substr(0, 10);
  if (_preferences.getString(kLastDayKey) == dayKey) co_return;
  DayReport job{&_preferences, &_analytics, _loadSessions, _loadCategories, day, std::move(dayKey)};
  const std::exception_ptr failure = co_await captureFailure(report(std::move(job)));
  if (failure) AppLogger::warning(kTag, "Failed to report daily usage summary", errorText(failure));
}

}  // namespace tovra

// DailyUsageReporter: one "daily_summary" analytics event per past local day — tracked and focus
// minutes, the focus score, context switches and the uncategorised share — sent at most once a day
// ("analytics_daily_summary_last_day" remembers the last day reported).
#pragma once

#include <functional>
#include <vector>

#include "app/core/async/task.h"
#include "app/models/app_session.h"
#include "app/services/sessions/category_map.h"
#include "app/store/offline/record_query.h"

namespace tovra {

class AnalyticsService;
class PreferencesStore;

class DailyUsageReporter {
 public:
  static constexpr const char* kTag = "DailyUsageReporter";
  static constexpr const char* kLastDayKey = "analytics_daily_summary_last_day";

  // Reads the sessions the query names.
  using SessionLoader = std::function<Task<std::vector<models::AppSession>>(RecordQuery)>;
  using CategoryLoader = std::function<Task<CategoryMap>()>;

  DailyUsageReporter(PreferencesStore& preferences, SessionLoader loadSessions, CategoryLoader loadCategories,
                     AnalyticsService& analytics);

  // Reports the day before today (local time) unless it was reported already. A day without tracked
  // time is marked without an event; a failure is logged and leaves the day for the next run.
  Task<void> reportYesterday();

 private:
  PreferencesStore& _preferences;
  SessionLoader _loadSessions;
  CategoryLoader _loadCategories;
  AnalyticsService& _analytics;
};

}  // namespace tovra

// One day's focus figures on the reports screen: today's are live from today's sessions, a past day's
// come from its stored daily summary, and a day with neither is all zeros.
#pragma once

#include <map>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/daily_summary.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

struct DayMetrics {
  double contextSwitches = 0;
  double efficiencyScore = 0;
  double focusHours = 0;
  friend bool operator==(const DayMetrics&, const DayMetrics&) = default;
};

// What today's live figures are computed from.
struct ReportToday {
  DateTime now;
  const std::vector<models::AppSession>* sessions = nullptr;
  const CategoryMap* categories = nullptr;
  const std::vector<models::AppSession>* history = nullptr;  // the 14 days before; none: no baseline
};

namespace report_day_metrics {

// Summaries dated from `from` up to, not including, `before`, by local calendar date; of two on one
// date the later in the list wins.
std::map<int, const models::DailySummary*> summariesByDay(const std::vector<models::DailySummary>& summaries,
                                                          const DateTime& from, const DateTime& before);
// The first summary dated in [from, before), or null.
const models::DailySummary* firstSummary(const std::vector<models::DailySummary>& summaries, const DateTime& from,
                                         const DateTime& before);
DayMetrics resolve(const DateTime& day, const models::DailySummary* summary, const ReportToday& today);
// Whether the day is today or before it: a day still to come has no score to average.
bool hasHappened(const DateTime& day, const ReportToday& today);
// resolve() with the day's summary looked up in `byDay`.
DayMetrics resolve(const DateTime& day, const std::map<int, const models::DailySummary*>& byDay,
                   const ReportToday& today);

}  // namespace report_day_metrics
}  // namespace tovra

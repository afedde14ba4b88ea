// The trend chart's points of a report: one per day (daily: the selected day and the six before;
// weekly and monthly: the range's days) or one per month (yearly: the mean score and summed focus of
// the month's days up to today).
#pragma once

#include <string>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/daily_summary.h"
#include "app/services/reports/report_day_metrics.h"
#include "app/services/reports/report_ranges.h"

namespace tovra {

struct FocusTrendDataPoint {
  std::string label;
  double score = 0;
  double focusHours = 0;
  DateTime date;
  friend bool operator==(const FocusTrendDataPoint&, const FocusTrendDataPoint&) = default;
};

namespace report_trend {

std::vector<FocusTrendDataPoint> points(ReportInterval interval, const DateTime& selected, const ReportRange& range,
                                        const std::vector<models::DailySummary>& summaries, const ReportToday& today);

}  // namespace report_trend
}  // namespace tovra

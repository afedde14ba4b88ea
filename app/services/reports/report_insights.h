// The six figures of the reports' insights panel, from the loaded range.
#pragma once

#include <string>
#include <vector>

#include "app/models/daily_summary.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/services/reports/report_category_data.h"
#include "app/services/reports/report_day_metrics.h"
#include "app/services/reports/report_ranges.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

struct InsightValues {
  double averageScore = 0;
  double focusHours = 0;
  double totalHours = 0;
  double switchesPerHour = 0;
  double meetingLoad = 0;  // percent of the total hours spent on Operations
  std::string peakFocusHour;
};

namespace report_insights {

// The day metrics the panel averages: daily, the selected day with the range's first summary; else
// every day of the range up to today with its own summary.
std::vector<DayMetrics> insightDays(ReportInterval interval, const DateTime& selected, const ReportRange& range,
                                    const std::vector<models::DailySummary>& summaries, const ReportToday& today);
// The local hour with the most Deep Work time (the earliest of equal hours) as "9:00 AM", or "No Focus".
std::string peakFocusHour(const std::vector<models::HourlyCategoryAggregate>& rows, const CategoryMap& effective);
InsightValues compute(ReportInterval interval, const DateTime& selected, const std::vector<DayMetrics>& days,
                      const PeriodCategoryData& current, const std::vector<models::HourlyCategoryAggregate>& rows,
                      const CategoryMap& effective, const ReportToday& today);

}  // namespace report_insights
}  // namespace tovra

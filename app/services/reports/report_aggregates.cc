#include "app/services/reports/report_aggregates.h"

#include <algorithm>

#include "app/services/reports/report_day_key.h"
#include "app/services/sessions/chart_data_helper.h"

namespace tovra::report_aggregates {

std::vector<models::HourlyCategoryAggregate> forRange(const std::vector<models::HourlyCategoryAggregate>& all,
                                                      const ReportRange& range,
                                                      const std::vector<models::AppSession>& todaySessions,
                                                      const DateTime& now) {
  // The days' local midnights as instants: a row's day is found by comparing instants, which costs far
  // less than a zone conversion per row. Only rows inside the range are kept, so no day outside it is needed.
  std::vector<DateTime> days;
  report_ranges::forEachDay(range, [&](const DateTime& day) { days.push_back(day); });
  std::vector<std::vector<models::HourlyCategoryAggregate>> byDay(days.size());
  for (const auto& row : all) {
    if (row.hour < range.start || row.hour > range.end) continue;
    const auto next = std::upper_bound(days.begin(), days.end(), row.hour);
    if (next == days.begin()) continue;
    byDay[static_cast<std::size_t>(next - days.begin() - 1)].push_back(row);
  }
  const int today = reportDayKey(now);
  std::vector<models::HourlyCategoryAggregate> out;
  for (std::size_t i = 0; i < days.size(); ++i) {
    std::vector<models::HourlyCategoryAggregate> rows = std::move(byDay[i]);
    if (reportDayKey(days[i]) == today) rows = ChartDataHelper::getAggregatesForDay(todaySessions, std::move(rows), days[i]);
    for (auto& row : rows)
      if (row.hour >= range.start && row.hour <= range.end) out.push_back(std::move(row));
  }
  return out;
}

}  // namespace tovra::report_aggregates

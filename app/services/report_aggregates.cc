#include "app/services/report_aggregates.h"

#include <unordered_map>

#include "app/models/session_block.h"
#include "app/services/chart_data_helper.h"
#include "app/services/report_day_key.h"

namespace tovra::report_aggregates {

std::vector<models::HourlyCategoryAggregate> forRange(const std::vector<models::HourlyCategoryAggregate>& all,
                                                      const ReportRange& range,
                                                      const std::vector<models::AppSession>& todaySessions,
                                                      const DateTime& now) {
  const int first = reportDayKey(range.start);
  const int last = reportDayKey(range.end);
  std::unordered_map<int, std::vector<models::HourlyCategoryAggregate>> byDay;
  for (const auto& row : all) {
    const int key = reportDayKey(row.hour);
    if (key >= first && key <= last) byDay[key].push_back(row);
  }
  const int today = reportDayKey(now);
  std::vector<models::HourlyCategoryAggregate> out;
  report_ranges::forEachDay(range, [&](const DateTime& day) {
    const int key = reportDayKey(day);
    auto it = byDay.find(key);
    std::vector<models::HourlyCategoryAggregate> rows = it == byDay.end() ? std::vector<models::HourlyCategoryAggregate>()
                                                                           : std::move(it->second);
    if (key == today) rows = ChartDataHelper::getAggregatesForDay(todaySessions, std::move(rows), day);
    for (auto& row : rows)
      if (row.hour >= range.start && row.hour <= range.end) out.push_back(std::move(row));
  });
  return out;
}

std::vector<models::AppSession> sessionsForRange(const std::vector<models::AppSession>& all, const ReportRange& range) {
  std::vector<models::AppSession> out;
  for (const auto& session : all) {
    const DateTime start = models::toNominalLocal(session.startTime);
    if (start >= range.start && start <= range.end) out.push_back(session);
  }
  return out;
}

}  // namespace tovra::report_aggregates

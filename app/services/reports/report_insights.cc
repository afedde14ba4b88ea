#include "app/services/reports/report_insights.h"

#include <array>

#include "app/services/reports/report_day_key.h"
#include "app/services/sessions/chart_data_helper.h"

namespace tovra::report_insights {

std::vector<DayMetrics> insightDays(ReportInterval interval, const DateTime& selected, const ReportRange& range,
                                    const std::vector<models::DailySummary>& summaries, const ReportToday& today) {
  if (interval == ReportInterval::daily)
    return {report_day_metrics::resolve(selected.toLocal().startOfLocalDay(),
                                        report_day_metrics::firstSummary(summaries, range.start, range.end), today)};
  std::vector<DayMetrics> out;
  const auto byDay = report_day_metrics::summariesByDay(summaries, range.start, range.end);
  report_ranges::forEachDay(range, [&](const DateTime& day) {
    if (report_day_metrics::hasHappened(day, today)) out.push_back(report_day_metrics::resolve(day, byDay, today));
  });
  return out;
}

std::string peakFocusHour(const std::vector<models::HourlyCategoryAggregate>& rows, const CategoryMap& effective) {
  std::array<std::int64_t, 24> sums{};
  for (const auto& row : rows)
    if (report_category_data::groupOf(row, effective) == ChartDataHelper::kDeepWork)
      sums[row.hour.toLocal().hour()] += row.durationSeconds;
  int peak = 0;
  for (int h = 1; h < 24; ++h)
    if (sums[h] > sums[peak]) peak = h;
  if (sums[peak] <= 0) return "No Focus";
  const int clock = peak % 12 == 0 ? 12 : peak % 12;
  return std::to_string(clock) + ":00 " + (peak < 12 ? "AM" : "PM");
}

InsightValues compute(ReportInterval interval, const DateTime& selected, const std::vector<DayMetrics>& days,
                      const PeriodCategoryData& current, const std::vector<models::HourlyCategoryAggregate>& rows,
                      const CategoryMap& effective, const ReportToday& today) {
  InsightValues out;
  double scores = 0, switches = 0;
  for (const DayMetrics& day : days) {
    scores += day.efficiencyScore;
    switches += day.contextSwitches;
  }
  out.averageScore = days.empty() ? 0 : scores / days.size();
  if (interval == ReportInterval::daily && reportDayKey(selected) == reportDayKey(today.now) && !days.empty()) {
    out.focusHours = days.front().focusHours;
    std::int64_t seconds = 0;
    if (today.sessions)
      for (const auto& session : *today.sessions) seconds += session.durationSeconds.value_or(0);
    out.totalHours = seconds / 3600.0;
  } else {
    out.focusHours = current.deepWorkHours;
    out.totalHours = current.total();
  }
  if (out.totalHours > 0) {
    out.switchesPerHour = switches / out.totalHours;
    out.meetingLoad = current.operationsHours / out.totalHours * 100;
  }
  out.peakFocusHour = peakFocusHour(rows, effective);
  return out;
}

}  // namespace tovra::report_insights

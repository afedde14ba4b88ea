#include "app/services/reports/report_day_metrics.h"

#include "app/services/reports/report_day_key.h"
#include "app/services/sessions/chart_data_helper.h"

namespace tovra::report_day_metrics {

std::map<int, const models::DailySummary*> summariesByDay(const std::vector<models::DailySummary>& summaries,
                                                          const DateTime& from, const DateTime& before) {
  std::map<int, const models::DailySummary*> out;
  for (const auto& summary : summaries)
    if (summary.date >= from && summary.date < before) out[reportDayKey(summary.date)] = &summary;
  return out;
}

const models::DailySummary* firstSummary(const std::vector<models::DailySummary>& summaries, const DateTime& from,
                                         const DateTime& before) {
  for (const auto& summary : summaries)
    if (summary.date >= from && summary.date < before) return &summary;
  return nullptr;
}

DayMetrics resolve(const DateTime& day, const models::DailySummary* summary, const ReportToday& today) {
  if (reportDayKey(day) == reportDayKey(today.now)) {
    static const std::vector<models::AppSession> kNone;
    const TodayMetrics live = ChartDataHelper::calculateTodayMetrics(today.sessions ? *today.sessions : kNone,
                                                                     today.categories, today.history);
    return {static_cast<double>(live.switches), live.score, live.focusSeconds / 3600.0};
  }
  if (summary)
    return {static_cast<double>(summary->switchCount), summary->efficiencyScore, summary->focusSeconds / 3600.0};
  return {};
}

bool hasHappened(const DateTime& day, const ReportToday& today) {
  return reportDayKey(day) <= reportDayKey(today.now);
}

DayMetrics resolve(const DateTime& day, const std::map<int, const models::DailySummary*>& byDay,
                   const ReportToday& today) {
  auto it = byDay.find(reportDayKey(day));
  return resolve(day, it == byDay.end() ? nullptr : it->second, today);
}

}  // namespace tovra::report_day_metrics

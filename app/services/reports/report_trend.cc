#include "app/services/reports/report_trend.h"

#include <chrono>

#include "app/core/time/date_format.h"

namespace tovra::report_trend {

namespace {

FocusTrendDataPoint dayPoint(const DateTime& day, const DateTime& date, const std::string& label,
                             const std::map<int, const models::DailySummary*>& byDay, const ReportToday& today) {
  const DayMetrics m = report_day_metrics::resolve(day, byDay, today);
  return {label, m.efficiencyScore, m.focusHours, date};
}

}  // namespace

std::vector<FocusTrendDataPoint> points(ReportInterval interval, const DateTime& selected, const ReportRange& range,
                                        const std::vector<models::DailySummary>& summaries, const ReportToday& today) {
  std::vector<FocusTrendDataPoint> out;
  const DateFormat weekday("E");
  switch (interval) {
    case ReportInterval::daily: {
      const DateTime last = selected.toLocal().startOfLocalDay();
      const DateTime first = last.addDays(-6);
      const auto byDay = report_day_metrics::summariesByDay(summaries, first, range.end);
      for (int i = 0; i < 7; ++i) {
        const DateTime day = first.addDays(i);
        out.push_back(dayPoint(day, day, weekday.format(day), byDay, today));
      }
      break;
    }
    case ReportInterval::weekly: {
      const auto byDay = report_day_metrics::summariesByDay(summaries, range.start, range.end);
      report_ranges::forEachDay(range, [&](const DateTime& day) {
        const CivilFields f = day.fields();
        const DateTime lastMs = DateTime::local(f.year, f.month, f.day, 23, 59, 59, 999);
        out.push_back(dayPoint(day, lastMs, weekday.format(day), byDay, today));
      });
      break;
    }
    case ReportInterval::monthly: {
      const auto byDay = report_day_metrics::summariesByDay(summaries, range.start, range.end);
      report_ranges::forEachDay(range, [&](const DateTime& day) {
        out.push_back(dayPoint(day, day, std::to_string(day.day()), byDay, today));
      });
      break;
    }
    case ReportInterval::yearly: {
      const DateFormat month("MMM");
      const CivilFields s = selected.toLocal().fields();
      for (int i = 11; i >= 0; --i) {
        int y = s.year, m = s.month - i;
        while (m < 1) m += 12, --y;
        const DateTime first = DateTime::local(y, m, 1);
        const DateTime next = m == 12 ? DateTime::local(y + 1, 1, 1) : DateTime::local(y, m + 1, 1);
        const DateTime lastMs = next - std::chrono::milliseconds(1);
        const DateTime from = first < range.start ? range.start : first;
        const DateTime before = lastMs < range.end ? lastMs : range.end;
        const auto byDay = report_day_metrics::summariesByDay(summaries, from, before);
        double scores = 0, hours = 0;
        int days = 0;
        report_ranges::forEachDay(ReportRange{first, lastMs}, [&](const DateTime& day) {
          if (!report_day_metrics::hasHappened(day, today)) return;
          const DayMetrics metrics = report_day_metrics::resolve(day, byDay, today);
          scores += metrics.efficiencyScore;
          hours += metrics.focusHours;
          ++days;
        });
        out.push_back({month.format(first), days ? scores / days : 0, hours, first});
      }
      break;
    }
  }
  return out;
}

}  // namespace tovra::report_trend

// The reports screen's periods: the range a selected date and interval cover, the range it is compared
// with, the selector's texts and the chevrons' steps. Days are calendar days at local midnight, so a day
// with a clock change is still one day; a range's end is its last millisecond.
#pragma once

#include <string>
#include <utility>

#include "app/core/time/date_time.h"

namespace tovra {

enum class ReportInterval { daily, weekly, monthly, yearly };

struct ReportRange {
  DateTime start;
  DateTime end;  // inclusive: 23:59:59.999 of the last day
  friend bool operator==(const ReportRange&, const ReportRange&) = default;
};

namespace report_ranges {

inline constexpr ReportInterval kIntervals[] = {ReportInterval::daily, ReportInterval::weekly,
                                                ReportInterval::monthly, ReportInterval::yearly};

// "Daily", "Weekly", "Monthly", "Yearly".
std::string intervalName(ReportInterval interval);
// Daily: the day; weekly: the day and the six before; monthly: its month; yearly: the twelve months
// that end with its month.
ReportRange rangeFor(const DateTime& selected, ReportInterval interval);
// The same length just before; yearly: the 365 days before the current start.
ReportRange previousRange(const ReportRange& current, ReportInterval interval);
// "Sunday, Dec 13, 2026", "Jun 9 - Jun 15, 2026", "June 2026", "Jul 2025 - Jun 2026".
std::string rangeLabel(const ReportRange& range, ReportInterval interval);
// One interval on (+1) or back (-1). Months keep the day where the new month has it, else its last;
// years move 29 February to 1 March when the new year has none. Months and years land at midnight.
DateTime shift(const DateTime& selected, ReportInterval interval, int delta);
// What the date picker offers: 1 January 2020 to 365 days after today.
DateTime firstPickableDay();
DateTime lastPickableDay(const DateTime& now);
// The two bars of the allocation chart: previous first.
std::pair<std::string, std::string> allocationLabels(ReportInterval interval, const DateTime& selected);
// Local midnight of every calendar day from the start's date to the end's, oldest first.
template <class F>
void forEachDay(const ReportRange& range, F&& f) {
  for (DateTime d = range.start.startOfLocalDay(); d <= range.end; d = d.addDays(1)) f(d);
}

}  // namespace report_ranges
}  // namespace tovra

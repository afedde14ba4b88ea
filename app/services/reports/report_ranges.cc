#include "app/services/reports/report_ranges.h"

#include <algorithm>
#include <chrono>

#include "app/core/time/date_format.h"

namespace tovra::report_ranges {

namespace {

constexpr DateTime::Duration kOneMs = std::chrono::milliseconds(1);

DateTime lastMsOf(const DateTime& day) {
  const CivilFields f = day.fields();
  return DateTime::local(f.year, f.month, f.day, 23, 59, 59, 999);
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::string intervalName(ReportInterval interval) {
  switch (interval) {
    case ReportInterval::daily: return "Daily";
    case ReportInterval::weekly: return "Weekly";
    case ReportInterval::monthly: return "Monthly";
    case ReportInterval::yearly: return "Yearly";
  }
  return "Daily";
}

ReportRange rangeFor(const DateTime& selected, ReportInterval interval) {
  const CivilFields f = selected.toLocal().fields();
  const DateTime day = DateTime::local(f.year, f.month, f.day);
  switch (interval) {
    case ReportInterval::daily: return {day, lastMsOf(day)};
    case ReportInterval::weekly: return {day.addDays(-6), lastMsOf(day)};
    case ReportInterval::monthly: {
      const DateTime next = f.month == 12 ? DateTime::local(f.year + 1, 1, 1) : DateTime::local(f.year, f.month + 1, 1);
      return {DateTime::local(f.year, f.month, 1), next - kOneMs};
    }
    case ReportInterval::yearly: {
      const DateTime start = f.month == 12 ? DateTime::local(f.year, 1, 1) : DateTime::local(f.year - 1, f.month + 1, 1);
      const DateTime next = f.month == 12 ? DateTime::local(f.year + 1, 1, 1) : DateTime::local(f.year, f.month + 1, 1);
      return {start, next - kOneMs};
    }
  }
  return {day, lastMsOf(day)};
}

ReportRange previousRange(const ReportRange& current, ReportInterval interval) {
  switch (interval) {
    case ReportInterval::daily: return {current.start.addDays(-1), lastMsOf(current.start.addDays(-1))};
    case ReportInterval::weekly: return {current.start.addDays(-7), lastMsOf(current.end.addDays(-7))};
    case ReportInterval::monthly: {
      const CivilFields f = current.start.fields();
      const DateTime start = f.month == 1 ? DateTime::local(f.year - 1, 12, 1) : DateTime::local(f.year, f.month - 1, 1);
      return {start, current.start - kOneMs};
    }
    case ReportInterval::yearly: return {current.start.addDays(-365), current.start - kOneMs};
  }
  return current;
}

std::string rangeLabel(const ReportRange& range, ReportInterval interval) {
  switch (interval) {
    case ReportInterval::daily: return DateFormat("EEEE, MMM d, yyyy").format(range.start);
    case ReportInterval::weekly:
      return DateFormat("MMM d").format(range.start) + " - " + DateFormat("MMM d, yyyy").format(range.end);
    case ReportInterval::monthly: return DateFormat("MMMM yyyy").format(range.start);
    case ReportInterval::yearly:
      return DateFormat("MMM yyyy").format(range.start) + " - " + DateFormat("MMM yyyy").format(range.end);
  }
  return "";
}

DateTime shift(const DateTime& selected, ReportInterval interval, int delta) {
  const DateTime local = selected.toLocal();
  switch (interval) {
    case ReportInterval::daily: return local.addDays(delta);
    case ReportInterval::weekly: return local.addDays(7 * delta);
    case ReportInterval::monthly: {
      const CivilFields f = local.fields();
      int month = f.month + delta;
      int year = f.year;
      while (month > 12) month -= 12, ++year;
      while (month < 1) month += 12, --year;
      return DateTime::local(year, month, std::min(f.day, daysInMonth(year, month)));
    }
    case ReportInterval::yearly: {
      const CivilFields f = local.fields();
      const int year = f.year + delta;
      if (f.month == 2 && f.day == 29 && daysInMonth(year, 2) == 28) return DateTime::local(year, 3, 1);
      return DateTime::local(year, f.month, f.day);
    }
  }
  return local;
}

DateTime firstPickableDay() { return DateTime::local(2020, 1, 1); }

DateTime lastPickableDay(const DateTime& now) { return now.toLocal().startOfLocalDay().addDays(365); }

std::pair<std::string, std::string> allocationLabels(ReportInterval interval, const DateTime& selected) {
  switch (interval) {
    case ReportInterval::yearly: return {"Prev Year", "This Year"};
    case ReportInterval::monthly: return {"Prev Month", "This Month"};
    case ReportInterval::weekly: return {"Prev Week", "This Week"};
    case ReportInterval::daily: break;
  }
  const DateFormat format("MMM d");
  return {format.format(selected.toLocal().addDays(-1)), format.format(selected.toLocal())};
}

}  // namespace tovra::report_ranges

#include "app/services/integrations/sync_times.h"

#include <chrono>
#include <cstdio>

#include "app/core/time/four_digit_year.h"
#include "app/models/task_estimate.h"

namespace tovra::sync_times {

namespace {
constexpr std::chrono::minutes kDefaultLength{30};
}

std::optional<DateTime> parseRemoteTime(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::optional<DateTime> parsed = tryParseFourDigitYear(*text);
  if (!parsed) return std::nullopt;
  return parsed->toLocal();
}

std::string utcIsoText(DateTime t) { return t.toUtc().toIso8601String(); }

std::string localDateText(DateTime t) {
  const CivilFields f = t.toLocal().fields();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", f.year, f.month, f.day);
  return text;
}

Duration plannedLength(const models::Task& task) {
  if (const auto minutes = models::boundedEstimate(task.estimatedDurationMinutes)) return std::chrono::minutes(*minutes);
  return kDefaultLength;
}

DateTime startBeforeEnd(const models::Task& task, DateTime end) { return end - plannedLength(task); }

DateTime endAfterStart(const models::Task& task, DateTime start) { return start + plannedLength(task); }

}  // namespace tovra::sync_times

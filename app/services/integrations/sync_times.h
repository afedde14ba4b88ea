// Times as the sync services exchange them: ISO-8601 texts in, the UTC "Z" form or a local calendar date
// out, and the planned length that fills in a missing start or end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/core/async/scheduler.h"
#include "app/core/time/date_time.h"
#include "app/models/task.h"

namespace tovra::sync_times {

// A remote date-time, as a local value of the same instant; none when missing or unreadable (an absent
// modification time lets the remote values apply).
std::optional<DateTime> parseRemoteTime(std::optional<std::string_view> text);
// The UTC instant as "2026-03-05T08:00:00.000Z".
std::string utcIsoText(DateTime t);
// The local calendar date as "2026-03-05".
std::string localDateText(DateTime t);
// The task's estimate, or 30 minutes without one.
Duration plannedLength(const models::Task& task);
// Where a service gives only an end: that end minus the planned length.
DateTime startBeforeEnd(const models::Task& task, DateTime end);
// Where a service gives only a start: that start plus the planned length.
DateTime endAfterStart(const models::Task& task, DateTime start);

}  // namespace tovra::sync_times

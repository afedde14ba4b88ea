#include "app/services/sessions/covered_range.h"

#include <algorithm>

#include "app/services/sessions/align_to_interval.h"
#include "app/services/sessions/session_segments.h"

namespace tovra {
namespace {

// The first block start at or after `time`.
DateTime blockStartFrom(const DateTime& time) {
  const DateTime block = alignToInterval(time);
  return block.microsecondsSinceEpoch() == time.microsecondsSinceEpoch() ? block : block + kBlockLength;
}

}  // namespace

bool CoveredRange::touches(const models::AppSession& session) const {
  if (session.startTime >= end) return false;
  return session.startTime >= dayStarts.front() || sessionEnd(session) > start;
}

CoveredRange coveredRangeOfDay(DateTime dayStart, const std::vector<models::AppSession>& sessions,
                               const std::vector<models::AppSession>& removedSessions) {
  const DateTime nextDay = dayStart.addDays(1).startOfLocalDay();
  DateTime reach = nextDay;
  for (const auto* list : {&sessions, &removedSessions}) {
    for (const models::AppSession& session : *list) {
      if (session.startTime < dayStart || session.startTime >= nextDay) continue;
      reach = std::max(reach, sessionEnd(session));
    }
  }
  CoveredRange range{.start = blockStartFrom(dayStart), .end = blockStartFrom(reach), .dayStarts = {dayStart}};
  for (DateTime next = nextDay; next < range.end; next = next.addDays(1).startOfLocalDay()) range.dayStarts.push_back(next);
  return range;
}

}  // namespace tovra

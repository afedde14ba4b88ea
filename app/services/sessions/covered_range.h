// CoveredRange: the blocks one day's rebuild recomputes.
//
//   CoveredRange range = coveredRangeOfDay(dayStart, sessions, removedSessions);
//
// A day covers its blocks from its local midnight up to the next midnight, and further, up to the end of
// the last block reached by a session that starts on the day. Each covered block is recomputed from
// every session that overlaps it, whichever day that session started on, so a block's rows come out the
// same whichever day's rebuild writes them. The range is contiguous from the day's midnight, so every
// earlier session of a local day that begins inside it is at hand for counting switches.
#pragma once

#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"

namespace tovra {

struct CoveredRange {
  DateTime start;  // the first covered block: the day's local midnight, a block start in zones on quarter hours
  DateTime end;    // the end of the last covered block
  // The local midnights from the day's own (at or before `start`) up to `end`: switches are counted per day.
  std::vector<DateTime> dayStarts;

  bool holdsBlock(const DateTime& block) const { return block >= start && block < end; }
  // Whether `session` may add time to a covered block or take part in a covered day's switches.
  bool touches(const models::AppSession& session) const;
};

// The range of the day whose local midnight is `dayStart`. Of `sessions` and `removedSessions` (the
// user's), those that start on the day decide how far past the next midnight the range reaches.
CoveredRange coveredRangeOfDay(DateTime dayStart, const std::vector<models::AppSession>& sessions,
                               const std::vector<models::AppSession>& removedSessions);

}  // namespace tovra

// Minutes as the local wall clock counts them. A day drawn 1440 minutes high keeps its hour labels
// only if positions are wall-clock minutes: the day the clocks go forward has 23 real hours and the
// day they go back 25, and counting real minutes from midnight would put every block after the change
// an hour off its label (and lose the last hour of the long day past minute 1440).
//
// Wall-clock times that do not exist or happen twice follow DateTime::local.
#pragma once

#include <cstdint>
#include <optional>

#include "app/core/time/date_time.h"

namespace tovra::wall_clock {

// Wall-clock minutes (with fractions, whole milliseconds) from 00:00 of `midnight`'s local date to
// `time`, held within 0..1440: what lies before the day is 0 and what lies after it 1440. Counted from
// the wall clock's 00:00 even where the day's first instant reads 01:00 (clocks set forward at midnight).
double minutesAfterMidnight(const DateTime& midnight, const DateTime& time);
// The same from the local midnight of `day`'s date, read in `day`'s own zone.
double minutesIntoDay(const DateTime& day, const DateTime& time);

// The instant at which the local wall clock of `day`'s local date shows `minutes` after midnight (1440 is the next midnight).
DateTime atMinute(const DateTime& day, std::int64_t minutes);
// The same, but none where the clocks skip that minute on that date (the hour lost when they go forward):
// for pointing at a drawn day, where nothing lies under such a minute.
std::optional<DateTime> shownAt(const DateTime& day, std::int64_t minutes);
// `time` with its wall clock moved by `minutes`, seconds kept; `time` itself for 0, even in a repeated
// hour.
DateTime plusMinutes(const DateTime& time, std::int64_t minutes);
// Whole wall-clock minutes from `start` to `end` (partial minutes dropped).
std::int64_t minutesBetween(const DateTime& start, const DateTime& end);

}  // namespace tovra::wall_clock

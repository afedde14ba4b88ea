// The time grid's drag, drop and resize arithmetic: 60 pixels an hour, moves and resizes in 5-minute
// steps, rows dropped at the pointer's minute and snapped to the quarter hour by the screen. Pixels are
// wall-clock minutes, as the grid's hour labels are, so a day the clocks change on keeps them too.
#pragma once

#include <cstdint>

#include "app/core/time/date_time.h"
#include "app/models/task.h"

namespace tovra::calendar_drag {

inline constexpr std::int64_t kLatestStartMinute = 1435;  // 23:55: a moved block never starts at 24:00
inline constexpr std::int64_t kLastMinute = 1439;         // 23:59: a dropped row stays in its column's day
inline constexpr std::int64_t kShortestMinutes = 15;
inline constexpr std::int64_t kLongestResizeMinutes = 1440;
inline constexpr std::int64_t kCopyMinutes = 30;

// Pixels to minutes in 5-minute steps, halves away from zero.
std::int64_t snapMinutes(double pixels);

// A block dragged by `dragMinutes` and dropped in `day`'s column: the old start's time of day (seconds
// dropped) plus the drag, held within 00:00..23:55, on that day.
DateTime movedStart(const DateTime& oldStart, const DateTime& day, std::int64_t dragMinutes);

// A row dropped `y` pixels below the top of `day`'s column: that day at y rounded to the minute, held
// within 00:00..23:59.
DateTime dropStart(const DateTime& day, double y);
// Where a dragged block's start shows while the drag lasts: the wall clock moved by the drag, not held
// within a day.
DateTime movedBy(const DateTime& time, std::int64_t dragMinutes);
// Where its end shows: the moved start plus the block's real length, as the drop keeps it. Across a
// clock change that differs from the end's own wall clock moved by the drag.
DateTime movedEnd(const DateTime& start, const DateTime& end, std::int64_t dragMinutes);
// The length of the copy a dropped row becomes: its estimate, else 30 minutes.
std::int64_t copyMinutes(const models::Task& task);

// The change of the end while resizing a window of that many whole minutes by `dy` pixels: 5-minute
// steps, never less than 15 minutes left, never more than 24 hours later. A stored end so far before the
// start that both bounds cross gives the lower bound (the end becomes start + 15 minutes).
std::int64_t resizeMinutes(double dy, std::int64_t windowMinutes);
// The end after a resize by that many minutes (resizeMinutes) of the wall clock.
DateTime resizedEnd(const DateTime& end, std::int64_t minutes);
// The window's length in whole wall-clock minutes (partial minutes dropped).
std::int64_t windowMinutes(const DateTime& start, const DateTime& end);

}  // namespace tovra::calendar_drag

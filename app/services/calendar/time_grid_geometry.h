// Where the calendar's time grid draws things: one pixel per minute, 1440 high, one column per day.
//
// A task is drawn only in the column of the day it starts on; an event in every column whose day it
// overlaps. Positions inside a column are wall-clock minutes from the column day's local midnight, as
// the hour labels are, held within the day, so what begins before the day starts at the top and what
// ends after it stops at the bottom.
// Overlapping tasks share the column (TaskLayoutHelper); when the day has timed events the tasks keep
// the left 55 % and the events take the rest.
#pragma once

#include <cstdint>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/external_calendar_event.h"
#include "app/models/task.h"

namespace tovra::time_grid {

inline constexpr double kGridHeight = 1440;
inline constexpr double kHourHeight = 60;
inline constexpr double kLabelColumnWidth = 56;
inline constexpr double kBlockGap = 2;        // left of a task block
inline constexpr double kRightGap = 4;        // right of the drawing area
inline constexpr double kTaskShare = 0.55;    // of the drawing width, when the day has events
inline constexpr double kMinBlockHeight = 4;
inline constexpr double kNowLift = 4;         // the now line's 8-pixel dot is centred on its minute
inline constexpr double kTimeRangeHeight = 22;  // a block this high shows its time range
inline constexpr double kTrackedHeight = 34;    // … and its tracked time

struct Rect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct TaskBlock {
  models::Task task;
  Rect rect;
};

// The column width less the gaps on both sides.
double drawingWidth(double columnWidth);
// Wall-clock minutes (with fractions) from `day`'s local midnight to `time`, held within 0..1440.
double minuteOffset(const DateTime& day, const DateTime& time);

// The tasks whose start falls on `day`'s calendar date, in the given order.
std::vector<models::Task> tasksStartingOn(const DateTime& day, const std::vector<models::Task>& tasks);
// The events that overlap `day`, in the given order.
std::vector<models::ExternalCalendarEvent> eventsOverlapping(const DateTime& day,
                                                             const std::vector<models::ExternalCalendarEvent>& events);

// The blocks of one column's tasks, in layout order; tasks without both times get none.
std::vector<TaskBlock> taskBlocks(const DateTime& day, const std::vector<models::Task>& tasks, double columnWidth,
                                  bool hasEvents);
Rect eventRect(const DateTime& day, const models::ExternalCalendarEvent& event, double columnWidth);
// The top of the now line's row in `day`'s column.
double nowLineTop(const DateTime& day, const DateTime& now);
// The scroll offset that centres `now` in a viewport of that height, held within the grid.
double scrollOffsetForNow(const DateTime& now, double viewportHeight);

// Which lines a task block of that height shows below its title.
bool showsTimeRange(double height);
bool showsTracked(double height, std::int64_t trackedSeconds);

// The lines a task block shows, top down: its title on as many lines as the title takes at the block's
// width and the block holds (one at least), then the time range and the tracked time where the lines
// above allow them and the whole title showed with room left. A block too small for its title drops
// the time line before it cuts the title.
struct BlockLines {
  int titleLines = 1;
  bool timeRange = false;
  bool tracked = false;
  friend bool operator==(const BlockLines&, const BlockLines&) = default;
};
BlockLines blockLines(double height, int titleLinesNeeded, double titleLineHeight, double detailLineHeight,
                      bool hasTimes, std::int64_t trackedSeconds);

}  // namespace tovra::time_grid

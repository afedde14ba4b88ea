#include "app/services/calendar/time_grid_geometry.h"

#include <algorithm>
#include <cmath>

#include "app/core/time/wall_clock.h"
#include "app/services/calendar/calendar_dates.h"
#include "app/services/calendar/task_layout_helper.h"

namespace tovra::time_grid {

double drawingWidth(double columnWidth) { return columnWidth - kBlockGap - kRightGap; }

double minuteOffset(const DateTime& day, const DateTime& time) { return wall_clock::minutesIntoDay(day, time); }

std::vector<models::Task> tasksStartingOn(const DateTime& day, const std::vector<models::Task>& tasks) {
  std::vector<models::Task> out;
  for (const auto& task : tasks)
    if (task.scheduledStart && calendar_dates::sameDay(*task.scheduledStart, day)) out.push_back(task);
  return out;
}

std::vector<models::ExternalCalendarEvent> eventsOverlapping(const DateTime& day,
                                                             const std::vector<models::ExternalCalendarEvent>& events) {
  std::vector<models::ExternalCalendarEvent> out;
  for (const auto& event : events)
    if (event.overlapsDay(day)) out.push_back(event);
  return out;
}

std::vector<TaskBlock> taskBlocks(const DateTime& day, const std::vector<models::Task>& tasks, double columnWidth,
                                  bool hasEvents) {
  const double w = drawingWidth(columnWidth);
  const double taskArea = w * kTaskShare - kBlockGap;
  std::vector<TaskBlock> blocks;
  for (auto& slot : TaskLayoutHelper::layout(day, tasks)) {
    const double top = minuteOffset(day, *slot.task.scheduledStart);
    const double height = std::max(minuteOffset(day, *slot.task.scheduledEnd) - top, kMinBlockHeight);
    Rect rect{kBlockGap, top, w, height};
    if (slot.columnCount > 1) {
      const double share = (hasEvents ? taskArea : w) / slot.columnCount;
      rect.left = slot.column * share + kBlockGap;
      rect.width = share - kBlockGap;
    } else if (hasEvents) {
      rect.width = taskArea;
    }
    blocks.push_back({std::move(slot.task), rect});
  }
  return blocks;
}

Rect eventRect(const DateTime& day, const models::ExternalCalendarEvent& event, double columnWidth) {
  const double w = drawingWidth(columnWidth);
  const double top = minuteOffset(day, event.start);
  const double height = std::max(minuteOffset(day, event.end) - top, kMinBlockHeight);
  const double left = w * kTaskShare + kRightGap;
  return {left, top, columnWidth - kRightGap - left, height};
}

double nowLineTop(const DateTime& day, const DateTime& now) { return minuteOffset(day, now) - kNowLift; }

double scrollOffsetForNow(const DateTime& now, double viewportHeight) {
  const CivilFields f = now.toLocal().fields();
  const double largest = std::max(0.0, kGridHeight - viewportHeight);
  return std::clamp(f.hour * 60.0 + f.minute - viewportHeight / 2, 0.0, largest);
}

bool showsTimeRange(double height) { return height >= kTimeRangeHeight; }
bool showsTracked(double height, std::int64_t trackedSeconds) { return trackedSeconds > 0 && height >= kTrackedHeight; }

BlockLines blockLines(double height, int titleLinesNeeded, double titleLineHeight, double detailLineHeight,
                      bool hasTimes, std::int64_t trackedSeconds) {
  constexpr double kInset = 2;  // above the title
  constexpr double kSlack = 3;  // the last line may lose the space below its letters
  const double room = height - kInset + kSlack;
  BlockLines out;
  const int fits = titleLineHeight > 0 ? static_cast<int>(std::floor(room / titleLineHeight)) : 1;
  out.titleLines = std::max(1, std::min(titleLinesNeeded, fits));
  if (out.titleLines < titleLinesNeeded) return out;
  double left = room - out.titleLines * titleLineHeight;
  out.timeRange = hasTimes && showsTimeRange(height) && left >= detailLineHeight;
  if (out.timeRange) left -= detailLineHeight;
  out.tracked = showsTracked(height, trackedSeconds) && left >= detailLineHeight;
  return out;
}

}  // namespace tovra::time_grid

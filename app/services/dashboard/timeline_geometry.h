// The daily timeline's arithmetic, shared by its painter and its pointer handling: where a minute is
// drawn, which minute is under the pointer, the grid, the snap margin, what a hover or a tap hits, the
// tooltip's place and what a scroll does to the window. Session times are used in their wall-clock
// form (toNominalLocal), and minutes are wall-clock minutes, as the labels are: the day the clocks go
// back keeps its last hour on the chart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/session_block.h"
#include "app/models/timeline_viewport.h"

namespace tovra::timeline {

inline constexpr double kLabelBand = 24;      // below the lane, for the time labels
inline constexpr double kTooltipWidth = 240;
inline constexpr double kTooltipEdge = 12;

// Local midnight of `date`'s day.
DateTime dayStart(const DateTime& date);
// Wall-clock start and end; a running session ends at its start plus its duration.
DateTime sessionStart(const models::AppSession& session);
DateTime sessionEnd(const models::AppSession& session);
// At least one second: the others are neither drawn nor hit.
bool isCounted(const models::AppSession& session);

// Wall-clock minutes from `day`'s midnight, with fractions, held in 0..1440.
double minuteOf(const DateTime& day, const DateTime& time);
// The same from a midnight of dayStart, without finding it again: for the thousands of bars of a frame.
double minuteAfterMidnight(const DateTime& midnight, const DateTime& time);
double xForMinutes(double minutes, const models::TimelineViewport& viewport, double width);
// The time the wall clock of `day` shows at the whole minutes under x; none inside an hour the clocks
// skip that day, where nothing is drawn.
std::optional<DateTime> pointerTime(const DateTime& day, const models::TimelineViewport& viewport, double x,
                                    double width);

// span ÷ 1440 × 600 seconds, rounded, at least 30.
std::int64_t snapMarginSeconds(const models::TimelineViewport& viewport);

struct Tick {
  double minute = 0;
  std::optional<std::string> label;  // none for minute 1440
};
// Every multiple of the tick interval from the window's start to its end; "h a" labels from an
// interval of 60, else "h:mm a".
std::vector<Tick> ticks(const DateTime& day, const models::TimelineViewport& viewport);

// The first block whose start minus the margin lies before `time` and whose end plus the margin after it.
std::optional<std::size_t> hoveredBlockAt(const std::vector<models::SessionBlock>& blocks, const DateTime& time,
                                          std::int64_t marginSeconds);
// The first counted session that holds `time`, else the one whose start is nearest (in whole seconds,
// at most the margin; the first of equals).
std::optional<std::size_t> tappedSessionAt(const std::vector<models::AppSession>& sessions, const DateTime& time,
                                           std::int64_t marginSeconds);
// Whether the session belongs to the block: the same id, or the same start instant and application.
bool blockHolds(const models::SessionBlock& block, const models::AppSession& session);

// The tooltip's left edge: centred on the pointer, 12 from both edges; 12 when the chart is too narrow
// for both.
double tooltipLeft(double hoverX, double width);

// The window after a scroll at x: panned by dx × 0.002 when |dx| > |dy|, else zoomed by e^(dy × 0.005)
// around the pointer. None when the width is 0 or nothing changes.
std::optional<models::TimelineViewport> scrolled(const models::TimelineViewport& viewport, double x, double width,
                                                 double dx, double dy);

}  // namespace tovra::timeline

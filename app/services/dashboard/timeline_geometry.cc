#include "app/services/dashboard/timeline_geometry.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/core/time/date_format.h"
#include "app/core/time/wall_clock.h"

namespace tovra::timeline {

using models::AppSession;
using models::TimelineViewport;

DateTime dayStart(const DateTime& date) { return date.toLocal().startOfLocalDay(); }

DateTime sessionStart(const AppSession& session) { return models::toNominalLocal(session.startTime); }

DateTime sessionEnd(const AppSession& session) {
  if (session.endTime) return models::toNominalLocal(*session.endTime);
  return models::toNominalLocal(session.startTime + std::chrono::seconds(session.durationSeconds.value_or(0)));
}

bool isCounted(const AppSession& session) { return session.durationSeconds.value_or(0) >= 1; }

double minuteOf(const DateTime& day, const DateTime& time) { return wall_clock::minutesIntoDay(day, time); }

double minuteAfterMidnight(const DateTime& midnight, const DateTime& time) {
  return wall_clock::minutesAfterMidnight(midnight, time);
}

double xForMinutes(double minutes, const TimelineViewport& viewport, double width) {
  return (minutes - viewport.start()) / viewport.span() * width;
}

std::optional<DateTime> pointerTime(const DateTime& day, const TimelineViewport& viewport, double x, double width) {
  const double minutes = std::trunc(viewport.start() + x / width * viewport.span());
  return wall_clock::shownAt(day, static_cast<std::int64_t>(minutes));
}

std::int64_t snapMarginSeconds(const TimelineViewport& viewport) {
  return std::max<std::int64_t>(30, std::llround(viewport.span() / 1440.0 * 600.0));
}

std::vector<Tick> ticks(const DateTime& day, const TimelineViewport& viewport) {
  const double step = viewport.tickIntervalMinutes();
  const DateFormat format(step >= 60 ? "h a" : "h:mm a");
  // The label is the wall-clock time of its minute, also where the clocks skip or repeat an hour.
  const CivilFields d = day.toLocal().fields();
  std::vector<Tick> out;
  const double end = viewport.start() + viewport.span();
  for (double m = std::ceil(viewport.start() / step) * step; m <= end; m += step) {
    Tick tick{m, std::nullopt};
    if (m < 1440) tick.label = format.format(DateTime::utc(d.year, d.month, d.day, 0, static_cast<int>(m)));
    out.push_back(std::move(tick));
  }
  return out;
}

std::optional<std::size_t> hoveredBlockAt(const std::vector<models::SessionBlock>& blocks, const DateTime& time,
                                          std::int64_t marginSeconds) {
  const auto margin = std::chrono::seconds(marginSeconds);
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].start() - margin < time && time < blocks[i].end() + margin) return i;
  return std::nullopt;
}

std::optional<std::size_t> tappedSessionAt(const std::vector<AppSession>& sessions, const DateTime& time,
                                           std::int64_t marginSeconds) {
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    if (!isCounted(sessions[i])) continue;
    if (sessionStart(sessions[i]) < time && time < sessionEnd(sessions[i])) return i;
  }
  std::optional<std::size_t> nearest;
  std::int64_t best = 0;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    if (!isCounted(sessions[i])) continue;
    const auto distance = std::chrono::duration_cast<std::chrono::seconds>(sessionStart(sessions[i]) - time).count();
    const std::int64_t d = distance < 0 ? -distance : distance;
    if (d <= marginSeconds && (!nearest || d < best)) {
      nearest = i;
      best = d;
    }
  }
  return nearest;
}

bool blockHolds(const models::SessionBlock& block, const AppSession& session) {
  for (const auto& held : block.sessions()) {
    if (held.id && session.id && *held.id == *session.id) return true;
    if (held.startTime.isAtSameMomentAs(session.startTime) && held.appName == session.appName) return true;
  }
  return false;
}

double tooltipLeft(double hoverX, double width) {
  const double right = width - kTooltipWidth - kTooltipEdge;
  // std::clamp with its bounds the wrong way round is undefined: a narrow chart keeps the left edge.
  if (right < kTooltipEdge) return kTooltipEdge;
  return std::clamp(hoverX - kTooltipWidth / 2, kTooltipEdge, right);
}

std::optional<TimelineViewport> scrolled(const TimelineViewport& viewport, double x, double width, double dx, double dy) {
  if (!(width > 0)) return std::nullopt;
  const double anchor = std::clamp(x / width, 0.0, 1.0);
  const TimelineViewport next = std::fabs(dx) > std::fabs(dy) ? viewport.panByFraction(dx * 0.002)
                                                               : viewport.zoomBy(std::exp(dy * 0.005), anchor);
  if (next == viewport) return std::nullopt;
  return next;
}

}  // namespace tovra::timeline

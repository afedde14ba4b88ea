// TimelinePainter: draws the daily timeline into a cairo context W wide and h high: the lane (h − 24
// high) with its grid, task windows, the hovered block, the session bars and the hover line, and the
// time labels in the bottom 24. One lane: overlapping sessions are drawn over each other.
#pragma once

#include <cairo.h>

#include <optional>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/session_block.h"
#include "app/models/timeline_viewport.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

struct TimelinePainter {
  const std::vector<models::AppSession>* sessions = nullptr;
  bool isDark = false;
  DateTime date;
  const models::SessionBlock* hoveredBlock = nullptr;
  std::optional<double> hoverX;  // only while the pointer is over the chart
  const std::vector<models::SessionBlock>* taskBlocks = nullptr;
  const CategoryMap* categories = nullptr;
  models::TimelineViewport viewport{0, 1440};

  static constexpr std::uint32_t kTaskColor = 0xFFB388FF;

  void paint(cairo_t* cr, double width, double height) const;
  // The colour of a session's bar: focus, work, distraction or neither.
  static std::uint32_t barColor(const models::AppSession& session, const CategoryMap* categories);
};

}  // namespace tovra

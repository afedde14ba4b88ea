#include "app/components/timeline_painter.h"

#include <algorithm>

#include "app/components/cairo_drawing.h"
#include "app/services/timeline_geometry.h"

namespace tovra {

using namespace cairo_drawing;

std::uint32_t TimelinePainter::barColor(const models::AppSession& session, const CategoryMap* categories) {
  const models::Category* category = session.category.get();
  const std::optional<std::int64_t> id = category && category->id ? category->id : session.categoryId;
  if (categories && id) {
    if (const models::Category* effective = categories->find(*id)) category = effective;
  }
  if (!category) return 0xFF8395A7;
  if (category->isFocusCategory) return 0xFF10AC84;
  if (category->isWorkCategory) return 0xFF54A0FF;
  if (category->isDistractionCategory) return 0xFFFF4757;
  return 0xFF8395A7;
}

void TimelinePainter::paint(cairo_t* cr, double W, double h) const {
  const double H = h - timeline::kLabelBand;
  const DateTime day = timeline::dayStart(date);
  auto x = [&](const DateTime& time) { return timeline::xForMinutes(timeline::minuteOf(day, time), viewport, W); };

  // 1. The lane.
  roundedRect(cr, 0, 0, W, H, 8);
  setInk(cr, isDark, 0.01);
  cairo_fill(cr);

  // 2–3. Grid and labels.
  cairo_set_line_width(cr, 1);
  for (const auto& tick : timeline::ticks(day, viewport)) {
    const double tx = timeline::xForMinutes(tick.minute, viewport, W);
    cairo_move_to(cr, tx, 0);
    cairo_line_to(cr, tx, H);
    setInk(cr, isDark, isDark ? 0.05 : 0.04);
    cairo_stroke(cr);
    if (tick.label) {
      setColor(cr, isDark ? 0xFF9E9E9E : 0xFF757575);
      // Centred on its line, but never cut by the chart's edges.
      const TextStyle style{.sizePx = 10, .bold = true, .align = TextAlign::centre};
      const double half = textWidth(cr, *tick.label, style) / 2;
      drawText(cr, *tick.label, std::clamp(tx, half + 2, std::max(half + 2, W - half - 2)), H + 6, style);
    }
  }

  // 4. Baseline.
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, 0, H);
  cairo_line_to(cr, W, H);
  setInk(cr, isDark, 0.08);
  cairo_stroke(cr);

  auto window = [&](double xs, double xe) { roundedRect(cr, xs - 4, 2, std::max(xe - xs + 8, 8.0), H - 4, 8); };

  // 5. Task windows.
  if (taskBlocks) {
    for (const auto& block : *taskBlocks) {
      const double xs = x(block.start());
      const double xe = x(block.end());
      if (xe < 0 || xs > W) continue;
      window(xs, xe);
      setColor(cr, kTaskColor, 0.08);
      cairo_fill_preserve(cr);
      setColor(cr, kTaskColor, 0.55);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    }
  }

  // 6. The hovered block.
  if (hoveredBlock) {
    window(x(hoveredBlock->start()), x(hoveredBlock->end()));
    setInk(cr, isDark, isDark ? 0.08 : 0.05);
    cairo_fill_preserve(cr);
    setInk(cr, isDark, isDark ? 0.22 : 0.16);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }

  // 7. Session bars, later ones over earlier ones.
  if (sessions) {
    cairo_set_line_width(cr, 1);
    for (const auto& session : *sessions) {
      if (!timeline::isCounted(session)) continue;
      const double xs = x(timeline::sessionStart(session));
      const double xe = x(timeline::sessionEnd(session));
      if (xe < 0 || xs > W) continue;
      double opacity = 0.82;
      if (hoveredBlock) opacity = timeline::blockHolds(*hoveredBlock, session) ? 1.0 : 0.15;
      const std::uint32_t color = barColor(session, categories);
      roundedRect(cr, xs + 0.5, 4, std::max(xe - xs - 1, 2.0), H - 8, 4);
      setColor(cr, color, opacity);
      cairo_fill_preserve(cr);
      cairo_stroke(cr);
    }
  }

  // 8. Hover line.
  if (hoverX && *hoverX >= 0 && *hoverX <= W) {
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, *hoverX, 0);
    cairo_line_to(cr, *hoverX, H);
    setInk(cr, isDark, isDark ? 0.5 : 0.3);
    cairo_stroke(cr);
  }
}

}  // namespace tovra

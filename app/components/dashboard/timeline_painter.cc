#include "app/components/dashboard/timeline_painter.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include "app/components/cairo_drawing.h"
#include "app/components/dashboard/bar_stamps.h"
#include "app/services/dashboard/timeline_geometry.h"

namespace tovra {

using namespace cairo_drawing;

namespace {

// Bars that touch no common pixel go out together, one fill and one stroke per run of one colour and
// opacity, instead of one each per bar: the picture is the same, and a day of 2,000 sessions paints
// in a fraction of the time. A bar that shares a pixel with the run, or has another colour, starts a
// new run, so that overlapping bars still lie over each other in their order.
class BarRuns {
 public:
  explicit BarRuns(cairo_t* cr) : _cr(cr) {}
  ~BarRuns() { flush(); }

  void add(double xs, double width, double laneHeight, std::uint32_t color, double opacity) {
    // The outline reaches half its width beyond the bar's left xs + 0.5 and right xs + 0.5 + width.
    const double first = std::floor(xs);
    const double last = std::ceil(xs + 1 + width);
    if (_open && (color != _color || opacity != _opacity || (first < _last && last > _first))) flush();
    if (!_open) {
      _open = true;
      _color = color;
      _opacity = opacity;
      _first = first;
      _last = last;
    }
    _first = std::min(_first, first);
    _last = std::max(_last, last);
    roundedRect(_cr, xs + 0.5, 4, width, laneHeight - 8, 4);
  }

  void flush() {
    if (!_open) return;
    _open = false;
    setColor(_cr, _color, _opacity);
    cairo_fill_preserve(_cr);
    cairo_stroke(_cr);
  }

 private:
  cairo_t* _cr;
  bool _open = false;
  std::uint32_t _color = 0;
  double _opacity = 0;
  double _first = 0;  // the pixel columns the run touches, [first, last)
  double _last = 0;
};

// The sessions of the hovered block by id and by start and application, looked up once per bar.
class HoveredKeys {
 public:
  explicit HoveredKeys(const models::SessionBlock* block) {
    if (!block) return;
    for (const auto& held : block->sessions()) {
      if (held.id) _ids.insert(*held.id);
      _starts.emplace(held.startTime.microsecondsSinceEpoch(), held.appName);
    }
  }
  bool holds(const models::AppSession& session) const {
    if (session.id && _ids.count(*session.id)) return true;
    return _starts.count({session.startTime.microsecondsSinceEpoch(), session.appName}) > 0;
  }

 private:
  std::unordered_set<std::string> _ids;
  std::set<std::pair<std::int64_t, std::string>> _starts;
};

}  // namespace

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
  auto x = [&](const DateTime& time) {
    return timeline::xForMinutes(timeline::minuteAfterMidnight(day, time), viewport, W);
  };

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
    BarRuns runs(cr);
    const std::optional<BarStamps> stamps = BarStamps::forContext(cr);
    const HoveredKeys hovered(hoveredBlock);
    for (const auto& session : *sessions) {
      if (!timeline::isCounted(session)) continue;
      const double xs = x(timeline::sessionStart(session));
      const double xe = x(timeline::sessionEnd(session));
      if (xe < 0 || xs > W) continue;
      double opacity = 0.82;
      if (hoveredBlock) opacity = hovered.holds(session) ? 1.0 : 0.15;
      const double width = std::max(xe - xs - 1, 2.0);
      if (stamps && BarStamps::takes(width)) {
        runs.flush();
        stamps->paint(xs, width, H, barColor(session, categories), opacity);
      } else {
        runs.add(xs, width, H, barColor(session, categories), opacity);
      }
    }
    runs.flush();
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

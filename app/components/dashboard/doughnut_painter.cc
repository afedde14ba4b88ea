#include "app/components/dashboard/doughnut_painter.h"

#include <cmath>

#include "app/components/cairo_drawing.h"

namespace tovra {

namespace {

constexpr double kTurn = 2 * M_PI;

struct Arc {
  double from = 0;  // radians clockwise from the top
  double to = 0;
};

// Each section's arc; the gap is taken out at the ring's middle so sections sit 4 apart.
std::vector<Arc> arcsOf(const std::vector<DoughnutSection>& sections) {
  double total = 0;
  for (const auto& s : sections) total += std::max(0.0, s.value);
  std::vector<Arc> arcs;
  if (total <= 0) return arcs;
  double at = 0;
  for (const auto& s : sections) {
    const double sweep = std::max(0.0, s.value) / total * kTurn;
    const double gap = sections.size() > 1 ? DoughnutPainter::kGap / (DoughnutPainter::kHoleRadius + s.ringWidth / 2) : 0;
    const double half = std::min(gap, sweep) / 2;
    arcs.push_back({at + half, at + sweep - half});
    at += sweep;
  }
  return arcs;
}

}  // namespace

void DoughnutPainter::paint(cairo_t* cr, double width, double height) const {
  const double cx = width / 2;
  const double cy = height / 2;
  const std::vector<Arc> arcs = arcsOf(sections);
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    const DoughnutSection& s = sections[i];
    if (arcs[i].to <= arcs[i].from) continue;
    const double outer = kHoleRadius + s.ringWidth;
    // Angles from the top, clockwise, in cairo's frame (0 at three o'clock).
    const double a0 = arcs[i].from - M_PI / 2;
    const double a1 = arcs[i].to - M_PI / 2;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, outer, a0, a1);
    cairo_arc_negative(cr, cx, cy, kHoleRadius, a1, a0);
    cairo_close_path(cr);
    cairo_drawing::setColor(cr, s.color);
    cairo_fill(cr);
  }
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    const DoughnutSection& s = sections[i];
    if (s.label.empty()) continue;
    const double mid = (arcs[i].from + arcs[i].to) / 2 - M_PI / 2;
    const double r = kHoleRadius + s.ringWidth / 2;
    const double lx = cx + r * std::cos(mid);
    const double ly = cy + r * std::sin(mid) - s.labelSizePx * 0.65;
    const cairo_drawing::TextStyle style{.sizePx = s.labelSizePx, .bold = true, .align = cairo_drawing::TextAlign::centre};
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);  // the soft shadow
    cairo_drawing::drawText(cr, s.label, lx + 0.8, ly + 0.8, style);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_drawing::drawText(cr, s.label, lx, ly, style);
  }
}

int DoughnutPainter::sectionAt(double x, double y, double width, double height) const {
  const double dx = x - width / 2;
  const double dy = y - height / 2;
  const double distance = std::hypot(dx, dy);
  double angle = std::atan2(dy, dx) + M_PI / 2;  // clockwise from the top
  if (angle < 0) angle += kTurn;
  const std::vector<Arc> arcs = arcsOf(sections);
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    if (distance < kHoleRadius || distance > kHoleRadius + sections[i].ringWidth) continue;
    if (angle >= arcs[i].from && angle <= arcs[i].to) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace tovra

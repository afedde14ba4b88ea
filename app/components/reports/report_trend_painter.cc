#include "app/components/reports/report_trend_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/components/cairo_drawing.h"
#include "app/core/time/date_format.h"
#include "app/services/reports/report_chart_scale.h"

namespace tovra {

namespace {

namespace cd = cairo_drawing;

// Axis titles 16, labels 32 (left) and 36 (right), bottom labels 28.
constexpr double kLeft = 16 + 32;
constexpr double kRight = 16 + 36;
constexpr double kTop = 10;
constexpr double kBottom = 28;

std::string oneDecimal(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

void rotatedTitle(cairo_t* cr, const std::string& text, double cx, double cy, double angle, std::uint32_t color) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cd::setColor(cr, color, 0.8);
  const cd::TextStyle style{.sizePx = 10, .bold = true, .align = cd::TextAlign::centre};
  cd::drawText(cr, text, 0, -7, style);
  cairo_restore(cr);
}

void line(cairo_t* cr, const std::vector<std::pair<double, double>>& xy, double bottom, std::uint32_t color,
          double fillOpacity) {
  if (xy.empty()) return;
  const double r = ((color >> 16) & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0, b = (color & 0xFF) / 255.0;
  double top = bottom;
  for (const auto& p : xy) top = std::min(top, p.second);
  // The area below the line: the colour fading out towards the bottom.
  cairo_move_to(cr, xy.front().first, bottom);
  for (const auto& p : xy) cairo_line_to(cr, p.first, p.second);
  cairo_line_to(cr, xy.back().first, bottom);
  cairo_close_path(cr);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, top, 0, bottom);
  cairo_pattern_add_color_stop_rgba(fill, 0, r, g, b, fillOpacity);
  cairo_pattern_add_color_stop_rgba(fill, 1, r, g, b, 0);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
  // The stroke: 70 % at the left to full at the right.
  cairo_move_to(cr, xy.front().first, xy.front().second);
  for (const auto& p : xy) cairo_line_to(cr, p.first, p.second);
  cairo_pattern_t* stroke = cairo_pattern_create_linear(xy.front().first, 0, std::max(xy.back().first, xy.front().first + 1), 0);
  cairo_pattern_add_color_stop_rgba(stroke, 0, r, g, b, 0.7);
  cairo_pattern_add_color_stop_rgba(stroke, 1, r, g, b, 1);
  cairo_set_source(cr, stroke);
  cairo_set_line_width(cr, 3.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_pattern_destroy(stroke);
}

}  // namespace

double ReportTrendPainter::xOf(std::size_t index, double width) const {
  const double plot = std::max(1.0, width - kLeft - kRight);
  if (points.size() <= 1) return kLeft + plot / 2;
  return kLeft + plot * static_cast<double>(index) / static_cast<double>(points.size() - 1);
}

std::optional<std::size_t> ReportTrendPainter::pointAt(double x, double width) const {
  if (points.empty() || x < kLeft - 8 || x > width - kRight + 8) return std::nullopt;
  std::size_t best = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (std::fabs(xOf(i, width) - x) < std::fabs(xOf(best, width) - x)) best = i;
  return best;
}

void ReportTrendPainter::paint(cairo_t* cr, double width, double height) const {
  if (points.empty()) {
    cd::setColor(cr, 0xFF8395A7);
    cd::drawText(cr, "No historical data logged for this period", width / 2, height / 2 - 8,
                 {.sizePx = 13, .align = cd::TextAlign::centre});
    return;
  }
  const double plotTop = kTop, plotBottom = height - kBottom;
  const double plotH = std::max(1.0, plotBottom - plotTop);
  double largest = 0;
  for (const auto& p : points) largest = std::max(largest, p.focusHours);
  const std::vector<double> hoursTicks = report_chart_scale::trendHoursTicks(largest);
  const double hoursScale = hoursTicks.back();
  auto yOf = [&](double v) { return plotBottom - std::clamp(v, 0.0, 100.0) / 100 * plotH; };

  // Grid and both value axes: the score every 25, the hours in their round steps on the same lines.
  const cd::TextStyle axis{.sizePx = 10};
  for (int i = 0; i <= report_chart_scale::kTrendGridSteps; ++i) {
    const int v = 100 * i / report_chart_scale::kTrendGridSteps;
    const double y = yOf(v);
    cd::setInk(cr, isDark, 0.08);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, kLeft, std::round(y) + 0.5);
    cairo_line_to(cr, width - kRight, std::round(y) + 0.5);
    cairo_stroke(cr);
    cd::setInk(cr, isDark, 0.55);
    cd::drawText(cr, std::to_string(v), kLeft - 6, y - 7, {.sizePx = 10, .align = cd::TextAlign::right});
    cd::drawText(cr, std::to_string(std::lround(hoursTicks[i])) + "h", width - kRight + 6, y - 7, axis);
  }
  rotatedTitle(cr, "Focus Score", 8, (plotTop + plotBottom) / 2, -M_PI / 2, kScoreColor);
  rotatedTitle(cr, "Focus Duration", width - 8, (plotTop + plotBottom) / 2, M_PI / 2, kDurationColor);

  // Bottom labels at every k-th point from the first.
  const std::size_t stride = report_chart_scale::trendLabelStride(points.size());
  cd::setInk(cr, isDark, 0.55);
  for (std::size_t i = 0; i < points.size(); i += stride)
    cd::drawText(cr, points[i].label, xOf(i, width), plotBottom + 8, {.sizePx = 10, .align = cd::TextAlign::centre});

  std::vector<std::pair<double, double>> scores, hours;
  for (std::size_t i = 0; i < points.size(); ++i) {
    scores.emplace_back(xOf(i, width), yOf(points[i].score));
    hours.emplace_back(xOf(i, width), yOf(points[i].focusHours / hoursScale * 100));
  }
  line(cr, hours, plotBottom, kDurationColor, 0.12);
  line(cr, scores, plotBottom, kScoreColor, 0.15);

  const std::uint32_t tooltipBg = isDark ? 0xFF1E1E22 : 0xFFFFFFFF;
  if (report_chart_scale::trendShowsDots(points.size())) {
    for (const auto* series : {&hours, &scores}) {
      const std::uint32_t color = series == &scores ? kScoreColor : kDurationColor;
      for (const auto& p : *series) {
        cairo_arc(cr, p.first, p.second, 3, 0, 2 * M_PI);
        cd::setColor(cr, tooltipBg);
        cairo_fill_preserve(cr);
        cd::setColor(cr, color);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
    }
  }

  if (!pointed || *pointed >= points.size()) return;
  const FocusTrendDataPoint& p = points[*pointed];
  const std::string lines[] = {DateFormat("MMM d, yyyy").format(p.date), "Focus Score: " + oneDecimal(p.score),
                               "Focus Duration: " + report_chart_scale::formatTrendDuration(p.focusHours)};
  const cd::TextStyle styles[] = {{.sizePx = 11, .bold = true}, {.sizePx = 11, .bold = true}, {.sizePx = 11, .bold = true}};
  double boxW = 0;
  for (int i = 0; i < 3; ++i) boxW = std::max(boxW, cd::textWidth(cr, lines[i], styles[i]));
  boxW += 20;
  const double boxH = 3 * 16 + 12;
  const double px = scores[*pointed].first;
  double bx = std::clamp(px - boxW / 2, 0.0, std::max(0.0, width - boxW));
  double by = std::max(0.0, std::min(scores[*pointed].second, hours[*pointed].second) - boxH - 10);
  // The pointed column.
  cd::setInk(cr, isDark, 0.15);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, std::round(px) + 0.5, plotTop);
  cairo_line_to(cr, std::round(px) + 0.5, plotBottom);
  cairo_stroke(cr);
  cd::roundedRect(cr, bx, by, boxW, boxH, 6);
  cd::setColor(cr, tooltipBg);
  cairo_fill_preserve(cr);
  cd::setInk(cr, isDark, 0.15);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  const std::uint32_t colors[] = {0, kScoreColor, kDurationColor};
  for (int i = 0; i < 3; ++i) {
    if (i == 0) cd::setInk(cr, isDark, 0.85);
    else cd::setColor(cr, colors[i]);
    cd::drawText(cr, lines[i], bx + boxW / 2, by + 6 + i * 16, {.sizePx = 11, .bold = i > 0, .align = cd::TextAlign::centre});
  }
}

}  // namespace tovra

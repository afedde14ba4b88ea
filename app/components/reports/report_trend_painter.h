// ReportTrendPainter: the reports' focus trend as two lines over the points (score 0..100 on the
// left axis, focus hours 0..H on the right), with the tooltip of the pointed point.
#pragma once

#include <cairo.h>

#include <optional>
#include <vector>

#include "app/services/reports/report_trend.h"

namespace tovra {

struct ReportTrendPainter {
  static constexpr std::uint32_t kScoreColor = 0xFF10AC84;
  static constexpr std::uint32_t kDurationColor = 0xFFFFA502;

  std::vector<FocusTrendDataPoint> points;
  bool isDark = false;
  std::optional<std::size_t> pointed;

  void paint(cairo_t* cr, double width, double height) const;
  // The point nearest to x, or none off the plot or without points.
  std::optional<std::size_t> pointAt(double x, double width) const;
  // The x of the point's index.
  double xOf(std::size_t index, double width) const;
};

}  // namespace tovra

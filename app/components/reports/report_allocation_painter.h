// ReportAllocationPainter: two stacked bars, the previous range's hours by functional group at the
// left and the current range's at the right, on a value axis of round steps from 0, with the
// tooltip of the pointed bar.
#pragma once

#include <cairo.h>

#include <optional>
#include <string>

#include "app/services/reports/report_category_data.h"

namespace tovra {

struct ReportAllocationPainter {
  PeriodCategoryData previous;
  PeriodCategoryData current;
  std::string previousLabel;
  std::string currentLabel;
  bool isDark = false;
  std::optional<int> pointed;  // 0 previous, 1 current

  void paint(cairo_t* cr, double width, double height) const;
  // The bar whose column holds x, or none.
  std::optional<int> barAt(double x, double width) const;
  double barCentre(int bar, double width) const;
  // The tooltip's lines: the bar's label, then each group's hours.
  std::vector<std::string> tooltipLines(int bar) const;
};

}  // namespace tovra

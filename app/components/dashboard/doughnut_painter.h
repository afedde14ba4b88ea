// DoughnutPainter: a doughnut of sections around a hole of radius 32, clockwise from the top, 4 apart,
// centred in the area it is given. A section's label is drawn only when asked for.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

struct DoughnutSection {
  double value = 0;          // its share; the sections' values need not add up to anything
  std::uint32_t color = 0;   // ARGB
  double ringWidth = 25;     // 34 when selected
  double labelSizePx = 10;   // 14 when selected
  std::string label;         // "42%"; empty for none
};

struct DoughnutPainter {
  static constexpr double kHoleRadius = 32;
  static constexpr double kGap = 4;

  std::vector<DoughnutSection> sections;

  void paint(cairo_t* cr, double width, double height) const;
  // The section under (x, y) in an area of that size, or -1 over none.
  int sectionAt(double x, double y, double width, double height) const;
};

}  // namespace tovra

// The reports' chart painters on a cairo image surface: the stacked bars' parts land at their hours,
// an empty bar draws nothing, and the tooltips say what the charts hold.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "app/components/reports/report_allocation_painter.h"
#include "app/components/reports/report_trend_painter.h"

namespace tovra {
namespace {

struct Surface {
  Surface(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)) {}
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  std::uint32_t at(int x, int y) {
    cairo_surface_flush(surface);
    auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<std::uint32_t*>(row)[x];
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

TEST(ReportAllocationPainter, PartsStackFromZeroInGroupOrderAndAnEmptyBarDrawsNothing) {
  // Top 10 on a plot from y 8 to 176 (height 200, labels 24): one hour is 16.8 pixels.
  ReportAllocationPainter painter{.previous = {}, .current = {.deepWorkHours = 5, .operationsHours = 2.5, .miscHours = 1.5}};
  Surface s(400, 200);
  painter.paint(s.cr, 400, 200);
  const int previous = static_cast<int>(painter.barCentre(0, 400));
  const int current = static_cast<int>(painter.barCentre(1, 400));
  EXPECT_EQ(s.at(previous, 150), 0u);              // nothing tracked before: no bar
  EXPECT_EQ(s.at(current, 170), 0xFF10AC84u);      // Deep Work at the bottom
  EXPECT_EQ(s.at(current, 176 - 6 * 17), 0xFF54A0FFu);  // Operations above it
  EXPECT_EQ(s.at(current, static_cast<int>(176 - 8.2 * 16.8)), 0xFF8395A7u);  // Misc on top (no Personal part)
  EXPECT_EQ(s.at(current, static_cast<int>(176 - 9.6 * 16.8)) >> 24, 0u);     // above the total: empty
}

TEST(ReportAllocationPainter, TheTooltipListsAllFourGroupsZerosIncluded) {
  ReportAllocationPainter painter{.previousLabel = "Prev Week", .currentLabel = "This Week"};
  EXPECT_EQ(painter.tooltipLines(0), (std::vector<std::string>{"Prev Week", "Deep Work: 0h", "Operations: 0h",
                                                                "Personal: 0h", "Miscellaneous: 0h"}));
  painter.current.operationsHours = 2.51;
  EXPECT_EQ(painter.tooltipLines(1)[2], "Operations: 2h 31m");
}

TEST(ReportTrendPainter, PointsSpreadOverThePlotAndThePointerPicksTheNearest) {
  ReportTrendPainter painter;
  for (int i = 0; i < 7; ++i) painter.points.push_back({"D" + std::to_string(i), 50, 2, DateTime::local(2026, 3, 1 + i)});
  const double first = painter.xOf(0, 700), last = painter.xOf(6, 700);
  EXPECT_LT(first, last);
  EXPECT_EQ(painter.pointAt(first + 1, 700), 0u);
  EXPECT_EQ(painter.pointAt(last - 1, 700), 6u);
  EXPECT_EQ(painter.pointAt((painter.xOf(2, 700) + painter.xOf(3, 700)) / 2 + 1, 700), 3u);
  EXPECT_EQ(painter.pointAt(0, 700), std::nullopt);  // over the left axis
  EXPECT_EQ(ReportTrendPainter{}.pointAt(300, 700), std::nullopt);
}

}  // namespace
}  // namespace tovra

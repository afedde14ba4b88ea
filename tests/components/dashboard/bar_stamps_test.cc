// Bars from stamps against the same bars filled and outlined one by one: the pixels may differ only by
// compositing's rounding (a misplaced or mis-shaped stamp is off by far more), wherever the bars sit
// between pixels, whatever scale and offset the target has.
#include "app/components/dashboard/bar_stamps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "app/components/cairo_drawing.h"

namespace tovra {
namespace {

struct Bar {
  double xs;
  double width;
  std::uint32_t color;
  double opacity;
};

constexpr double kLane = 116;

void drawDirectly(cairo_t* cr, const std::vector<Bar>& bars) {
  cairo_set_line_width(cr, 1);
  for (const Bar& bar : bars) {
    cairo_drawing::roundedRect(cr, bar.xs + 0.5, 4, bar.width, kLane - 8, 4);
    cairo_drawing::setColor(cr, bar.color, bar.opacity);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
  }
}

void drawFromStamps(cairo_t* cr, const std::vector<Bar>& bars) {
  const auto stamps = BarStamps::forContext(cr);
  ASSERT_TRUE(stamps);
  for (const Bar& bar : bars) stamps->paint(bar.xs, bar.width, kLane, bar.color, bar.opacity);
}

// A day's worth of narrow, overlapping bars in the four colours, at every kind of sub-pixel offset,
// some at exactly the same offsets again further along (drawn from a kept stamp).
std::vector<Bar> denseBars() {
  const std::uint32_t colors[] = {0xFF10AC84, 0xFF54A0FF, 0xFFFF4757, 0xFF8395A7};
  const double opacities[] = {0.82, 0.82, 1.0, 0.15};
  std::mt19937 random(11);
  std::vector<Bar> bars;
  double x = 3.3;
  for (int i = 0; i < 600; ++i) {
    bars.push_back({x, 2.0 + (i % 7 == 0 ? (random() % 200) / 100.0 : 0.0), colors[random() % 4], opacities[random() % 4]});
    x += (random() % 100) / 150.0;
  }
  for (int i = 0; i < 40; ++i) bars.push_back({bars[i].xs + 250, bars[i].width, bars[i].color, bars[i].opacity});
  return bars;
}

struct Target {
  const char* what;
  double deviceScale;
  double deviceOffset;
  double translateX;
  double translateY;
  double scale;
};

int largestDifference(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int stride = cairo_image_surface_get_stride(a);
  const int height = cairo_image_surface_get_height(a);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  int largest = 0;
  for (int i = 0; i < stride * height; ++i) largest = std::max(largest, std::abs(pa[i] - pb[i]));
  return largest;
}

TEST(BarStamps, StampedBarsMatchBarsDrawnOneByOneButForRounding) {
  const Target targets[] = {
      {"plain", 1, 0, 0, 0, 1},
      {"translated by fractions, as a widget inside a page", 1, 0, 28.37, 27.61, 1},
      {"a window on a 2x display", 2, 0, 12, 9, 1},
      {"a surface with a device offset", 1, 7, 3.5, 2.25, 1},
      {"a scaled context", 1, 0, 5.2, 1.7, 1.5},
  };
  const std::vector<Bar> bars = denseBars();
  for (const Target& t : targets) {
    SCOPED_TRACE(t.what);
    BarStamps::clear();
    cairo_surface_t* surfaces[2];
    for (int i = 0; i < 2; ++i) {
      const int pixelWidth = static_cast<int>(std::ceil(520 * t.scale * t.deviceScale));
      const int pixelHeight = static_cast<int>(std::ceil(160 * t.scale * t.deviceScale));
      surfaces[i] = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
      cairo_surface_set_device_scale(surfaces[i], t.deviceScale, t.deviceScale);
      cairo_surface_set_device_offset(surfaces[i], t.deviceOffset, t.deviceOffset);
      cairo_t* cr = cairo_create(surfaces[i]);
      cairo_set_source_rgb(cr, 0.97, 0.96, 0.95);
      cairo_paint(cr);
      cairo_translate(cr, t.translateX, t.translateY);
      cairo_scale(cr, t.scale, t.scale);
      if (i == 0)
        drawDirectly(cr, bars);
      else
        drawFromStamps(cr, bars);
      cairo_destroy(cr);
    }
    EXPECT_LE(largestDifference(surfaces[0], surfaces[1]), 3);
    for (cairo_surface_t* surface : surfaces) cairo_surface_destroy(surface);
  }
  BarStamps::clear();
}

TEST(BarStamps, ARotatedOrStretchedContextGetsNoStamps) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* cr = cairo_create(surface);
  EXPECT_TRUE(BarStamps::forContext(cr));
  cairo_rotate(cr, 0.1);
  EXPECT_FALSE(BarStamps::forContext(cr));
  cairo_identity_matrix(cr);
  cairo_scale(cr, 1, 2);
  EXPECT_FALSE(BarStamps::forContext(cr));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace tovra

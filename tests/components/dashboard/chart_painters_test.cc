// The chart painters on a cairo image surface: what lands where, without a display.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <memory>

#include "app/components/dashboard/doughnut_painter.h"
#include "app/components/dashboard/timeline_painter.h"

namespace tovra {
namespace {

using models::AppSession;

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
  int alpha(int x, int y) { return at(x, y) >> 24; }
  cairo_surface_t* surface;
  cairo_t* cr;
};

TEST(TimelinePainter, ASessionShorterThanAPixelIsStillDrawnTwoWide) {
  // Whole day on 1440 pixels: a 10-second session at noon is a sixth of a pixel.
  const std::vector<AppSession> sessions = {AppSession{.appName = "Code",
                                                       .startTime = DateTime::local(2026, 3, 5, 12),
                                                       .endTime = DateTime::local(2026, 3, 5, 12, 0, 10),
                                                       .durationSeconds = 10}};
  Surface s(1440, 100);
  TimelinePainter{.sessions = &sessions, .date = DateTime::local(2026, 3, 5, 15)}.paint(s.cr, 1440, 100);
  EXPECT_GT(s.alpha(721, 40), 150);
  EXPECT_GT(s.alpha(722, 40), 100);
  EXPECT_LT(s.alpha(725, 40), 20);
}

TEST(TimelinePainter, ATaskWindowIsDrawnWithoutAnySession) {
  models::Task task{.title = "Plan", .scheduledStart = DateTime::local(2026, 3, 5, 12),
                    .scheduledEnd = DateTime::local(2026, 3, 5, 14)};
  const auto blocks = models::SessionBlock::groupWithTasks({}, {task});
  const std::vector<AppSession> none;
  Surface s(1440, 100);
  TimelinePainter{.sessions = &none, .date = DateTime::local(2026, 3, 5), .taskBlocks = &blocks}.paint(s.cr, 1440, 100);
  EXPECT_GT(s.alpha(780, 40), 0) << "the window's fill";
  EXPECT_LT(s.alpha(610, 40), 10) << "only the faint lane outside it";
}

TEST(DoughnutPainter, TheSectionUnderThePointerFollowsTheAngle) {
  DoughnutPainter d{{{.value = 75, .color = 0xFF10AC84, .ringWidth = 34}, {.value = 25, .color = 0xFF54A0FF}}};
  // Centre (70, 70); the first section runs clockwise from the top over three quarters.
  EXPECT_EQ(d.sectionAt(70 + 45, 70, 140, 140), 0);   // three o'clock
  EXPECT_EQ(d.sectionAt(70 - 45, 60, 140, 140), 1);   // just above nine o'clock
  EXPECT_EQ(d.sectionAt(70, 70, 140, 140), -1);       // the hole
  EXPECT_EQ(d.sectionAt(70 - 64, 60, 140, 140), -1);  // beyond the thinner ring
  EXPECT_EQ(d.sectionAt(70 + 64, 70, 140, 140), 0);   // within the selected, thicker ring
  DoughnutPainter one{{{.value = 100, .color = 0xFF10AC84}}};
  Surface s(140, 140);
  one.paint(s.cr, 140, 140);
  for (auto [x, y] : {std::pair{70, 26}, {114, 70}, {70, 114}, {26, 70}}) EXPECT_EQ(s.alpha(x, y), 255) << x << "," << y;
}

}  // namespace
}  // namespace tovra

// The focus card's band under its ring, laid out in a window as the dashboard shows it.
#include "app/components/dashboard/today_focus_metrics.h"

#include <gtest/gtest.h>

#include <pango/pango-layout.h>

#include <gtkmm/window.h>

#include "app/components/gtkmm_init.h"
#include "app/components/theme_style.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

// Twelve characters wide at most, the band once read "Getting Sta…".
TEST(TodayFocusMetrics, TheBandShowsItsWholeName) {
  initGtkmm();
  ThemeStyle theme;
  Gtk::Window window;
  window.set_default_size(560, 260);
  auto* metrics = Gtk::make_managed<TodayFocusMetrics>();
  window.add(*metrics);
  testing::showAndWait(window);
  auto* band = dynamic_cast<Gtk::Label*>(testing::findByName(window, "focus-band"));
  ASSERT_NE(band, nullptr);

  for (double score : {10.0, 30.0, 60.0, 80.0, 95.0}) {
    metrics->update({.focusSeconds = 3600, .score = score, .switches = 4, .totalSeconds = 7200}, false);
    ASSERT_TRUE(testing::pumpUntil([&] { return band->get_allocated_width() > 1 && !band->get_layout()->get_text().empty(); }));
    testing::pump();
    EXPECT_FALSE(pango_layout_is_ellipsized(band->get_layout()->gobj())) << band->get_text();
  }
}

}  // namespace
}  // namespace tovra

#include "app/components/coach_mark_overlay.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "app/components/theme_style.h"
#include "app/components/toast_host.h"
#include "app/core/async/run_until_complete.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/components/gtkmm_init.h"
#include "tests/components/widget_finder.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using testing::findByName;
using testing::pumpUntil;

class CoachMarkOverlayTest : public ::testing::Test {
 protected:
  CoachMarkOverlayTest() {
    initGtkmm();
    window.set_default_size(1000, 700);
    host = Gtk::make_managed<ToastHost>();
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    indicator = Gtk::make_managed<Gtk::Button>("●");
    indicator->set_valign(Gtk::ALIGN_START);
    indicator->set_margin_top(300);
    indicator->signal_clicked().connect([this] { ++indicatorClicks; });
    timeline = Gtk::make_managed<Gtk::Label>("timeline");
    timeline->set_size_request(500, 120);
    timeline->set_valign(Gtk::ALIGN_START);
    timeline->set_margin_top(40);
    row->pack_start(*indicator, Gtk::PACK_SHRINK);
    row->pack_start(*timeline, Gtk::PACK_EXPAND_WIDGET);
    host->add(*row);
    window.add(*host);
    testing::showAndWait(window);
  }

  // The screen's tour: finishing and skipping both mark it completed in the preferences, as the tour
  // notifiers do.
  std::shared_ptr<CoachMarkOverlay> showTour() {
    auto complete = [this] { prefs->setBool("has_completed_tour", true); };
    auto tour = buildCoachMarkTour(
        [this, complete] {
          ++finished;
          complete();
        },
        [this, complete] {
          ++skipped;
          complete();
          return true;
        },
        {buildTourTarget(CalloutSide::right, "Start and pause here.", "tracking_card", false, *indicator,
                         "Your tracking lives here"),
         buildTourTarget(CalloutSide::bottom, "Every session of the day.", "timeline", false, *timeline,
                         "Your day, visualised")});
    tour->show(*host);
    testing::pump();
    return tour;
  }

  bool overlayGone() {
    return !findByName(window, "tour-dim") && !findByName(window, "tour-skip") && !findByName(window, "tour-callout");
  }

  Gtk::Allocation allocationIn(Gtk::Widget& w) {
    int x = 0, y = 0;
    w.translate_coordinates(*host, 0, 0, x, y);
    return Gtk::Allocation(x, y, w.get_allocated_width(), w.get_allocated_height());
  }

  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> prefs = PreferencesStore::open(dir / "preferences.json");
  ThemeStyle theme;
  Gtk::Window window;
  ToastHost* host = nullptr;
  Gtk::Button* indicator = nullptr;
  Gtk::Label* timeline = nullptr;
  int indicatorClicks = 0;
  int finished = 0;
  int skipped = 0;
};

TEST_F(CoachMarkOverlayTest, SkipMarksTheTourCompletedAndClosesIt) {
  std::weak_ptr<CoachMarkOverlay> tour = showTour();
  ASSERT_FALSE(tour.expired());  // it keeps itself while shown
  auto* skip = dynamic_cast<Gtk::Button*>(findByName(window, "tour-skip"));
  ASSERT_NE(skip, nullptr);
  EXPECT_EQ(skip->get_label(), "Skip");
  skip->clicked();
  ASSERT_TRUE(pumpUntil([&] { return skipped == 1; }));
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(prefs->getBool("has_completed_tour"), true);
  EXPECT_TRUE(overlayGone());
  EXPECT_TRUE(pumpUntil([&] { return tour.expired(); }));
}

TEST_F(CoachMarkOverlayTest, NextWalksTheTargetsWithTheCalloutBesideEachAndFinishes) {
  auto tour = showTour();
  EXPECT_EQ(tour->currentIdentifier(), "tracking_card");
  auto* callout = findByName(window, "tour-callout");
  ASSERT_NE(callout, nullptr);
  pumpUntil([&] { return callout->get_allocated_width() == 280 && callout->get_allocated_height() > 1; });
  const auto target = allocationIn(*indicator);
  auto placed = allocationIn(*callout);
  EXPECT_EQ(placed.get_x(), target.get_x() + target.get_width() + 16 + 20);  // right of the cut-out
  EXPECT_EQ(placed.get_y(), target.get_y() - 16);                            // top-aligned with it
  EXPECT_EQ(placed.get_width(), 280);

  dynamic_cast<Gtk::Button*>(findByName(window, "tour-callout-next"))->clicked();
  ASSERT_TRUE(pumpUntil([&] { return tour->currentIdentifier() == "timeline"; }));
  callout = findByName(window, "tour-callout");
  ASSERT_NE(callout, nullptr);
  pumpUntil([&] { return callout->get_allocated_height() > 1 && allocationIn(*callout).get_y() > allocationIn(*timeline).get_y(); });
  const auto below = allocationIn(*timeline);
  EXPECT_EQ(allocationIn(*callout).get_y(), below.get_y() + below.get_height() + 16 + 20)
;

  dynamic_cast<Gtk::Button*>(findByName(window, "tour-callout-next"))->clicked();
  ASSERT_TRUE(pumpUntil([&] { return finished == 1; }));
  EXPECT_EQ(skipped, 0);
  EXPECT_EQ(prefs->getBool("has_completed_tour"), true);
  EXPECT_TRUE(overlayGone());
}

TEST_F(CoachMarkOverlayTest, TheDarkenedWindowTakesClicksMeantForWhatIsBelow) {
  auto tour = showTour();
  tour->next();  // the indicator is no longer the target, but still under the darkness
  // The screen catches up first: a click aimed one loop turn after the layer was added sometimes
  // reached the indicator.
  ASSERT_TRUE(testing::pumpUntilSettled());
  int x = 0, y = 0, ox = 0, oy = 0;
  indicator->translate_coordinates(window, indicator->get_allocated_width() / 2, indicator->get_allocated_height() / 2, x, y);
  window.get_window()->get_origin(ox, oy);
  const std::string cmd = "xdotool mousemove " + std::to_string(ox + x) + " " + std::to_string(oy + y) + " click 1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  testing::readServerEvents();
  EXPECT_EQ(indicatorClicks, 0);
  EXPECT_TRUE(tour->tour().isOpen());
}

// A target below the fold of a scrolled screen was highlighted off screen, its callout pushed into the
// window's middle; and one low in the window got its callout clamped over it.
TEST(CoachMarkOverlayScrolling, EachTargetIsScrolledIntoViewWithItsCalloutBesideIt) {
  initGtkmm();
  ThemeStyle theme;
  Gtk::Window window;
  window.set_default_size(1000, 700);
  auto* host = Gtk::make_managed<ToastHost>();
  auto* page = Gtk::make_managed<Gtk::ScrolledWindow>();
  page->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
  auto card = [column](int height) {
    auto* c = Gtk::make_managed<Gtk::Label>("card");
    c->set_size_request(600, height);
    column->pack_start(*c, Gtk::PACK_SHRINK);
    return c;
  };
  card(460);
  Gtk::Label* top = card(160);  // low in the window: no room below it
  card(900);
  Gtk::Label* low = card(240);  // below the fold
  card(400);
  page->add(*column);
  host->add(*page);
  window.add(*host);
  testing::showAndWait(window);

  auto tour = buildCoachMarkTour([] {}, [] { return true; },
                                 {buildTourTarget(CalloutSide::bottom, "The card low in the window.", "top", false, *top, "Top"),
                                  buildTourTarget(CalloutSide::bottom, "The low card.", "low", false, *low, "Low")});
  tour->show(*host);
  auto* callout = findByName(window, "tour-callout");
  ASSERT_NE(callout, nullptr);
  auto calloutRect = [&] {
    int x = 0, y = 0;
    callout->translate_coordinates(*host, 0, 0, x, y);
    return TourRect{double(x), double(y), double(callout->get_allocated_width()), double(callout->get_allocated_height())};
  };
  auto apart = [](const TourRect& a, const TourRect& b) {
    return a.right() <= b.x || b.right() <= a.x || a.bottom() <= b.y || b.bottom() <= a.y;
  };
  struct Step {
    const char* id;
  };
  for (const Step& step : {Step{"top"}, Step{"low"}}) {
    ASSERT_EQ(tour->currentIdentifier(), step.id);
    TourRect target, hole;
    // Laid out, scrolled and placed: the target inside the window and the callout off its hole.
    const bool placed = pumpUntil([&] {
      callout = findByName(window, "tour-callout");
      if (!callout || callout->get_allocated_height() <= 1) return false;
      if (!tour->currentTargetRect(target)) return false;
      hole = tourCutout(target);
      return target.y >= 0 && target.bottom() <= 700 && apart(calloutRect(), hole);
    });
    EXPECT_TRUE(placed) << step.id << ": target at " << target.y << ".." << target.bottom() << ", callout at "
                        << calloutRect().y << ".." << calloutRect().bottom();
    tour->next();
  }
}

}  // namespace
}  // namespace tovra

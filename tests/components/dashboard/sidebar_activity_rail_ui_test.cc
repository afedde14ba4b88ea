#include "app/components/dashboard/sidebar_activity_rail.h"

#include <gtest/gtest.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/theme_style.h"
#include "app/components/gtkmm_init.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

using testing::findByName;

SidebarActivityRailModel shellModel() {
  SidebarActivityRailModel m;
  m.topItems = {{0, "view-grid-symbolic", "Dashboard"},
                {1, "x-office-spreadsheet-symbolic", "Reports"},
                {4, "x-office-calendar-symbolic", "Calendar"},
                {2, "view-app-grid-symbolic", "Categories"},
                {5, "application-x-addon-symbolic", "Integrations"}};
  m.bottomItems = {{3, "emblem-system-symbolic", "Settings"}};
  m.highlightedIndex = 0;
  m.trackingOn = false;
  m.trackingActiveText = "TRACKING ACTIVE";
  m.trackingPausedText = "TRACKING PAUSED";
  m.initials = "AL";
  m.userLabel = "ada@example.com";
  return m;
}

class SidebarActivityRailTest : public ::testing::Test {
 protected:
  SidebarActivityRailTest() {
    initGtkmm();
    window.set_default_size(400, 700);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    rail = Gtk::make_managed<SidebarActivityRail>(
        shellModel(), [this](int index) { selected.push_back(index); }, [this] { ++toggles; });
    row->pack_start(*rail, Gtk::PACK_SHRINK);
    row->pack_start(*Gtk::make_managed<Gtk::Label>("screen"), Gtk::PACK_EXPAND_WIDGET);
    window.add(*row);
    testing::showAndWait(window);
  }

  int yOf(const std::string& name) {
    Gtk::Widget* w = findByName(window, name);
    EXPECT_NE(w, nullptr) << name;
    if (!w) return -1;
    int x = 0, y = 0;
    w->translate_coordinates(window, 0, 0, x, y);
    return y;
  }
  bool hasClass(const std::string& name, const char* cls) {
    Gtk::Widget* w = findByName(window, name);
    return w && w->get_style_context()->has_class(cls);
  }
  void click(const std::string& name) { dynamic_cast<Gtk::Button*>(findByName(window, name))->clicked(); }

  ThemeStyle theme;
  Gtk::Window window;
  SidebarActivityRail* rail = nullptr;
  std::vector<int> selected;
  int toggles = 0;
};

TEST_F(SidebarActivityRailTest, EntriesStandInOrderWithSettingsLowest) {
  EXPECT_EQ(rail->get_allocated_width(), 52);
  EXPECT_EQ(findByName(window, "rail-item-7"), nullptr);  // no projects entry was given
  const std::vector<std::string> order = {"rail-item-0", "rail-item-1", "rail-item-4", "rail-item-2", "rail-item-5",
                                          "rail-tracking-indicator", "rail-profile", "rail-item-3"};
  int previous = -1;
  for (const auto& name : order) {
    const int y = yOf(name);
    EXPECT_GT(y, previous) << name;
    previous = y;
  }
  EXPECT_EQ(yOf("rail-item-0"), 24 + (44 - 36) / 2);  // top inset, then the tile centred in its slot
  EXPECT_EQ(findByName(window, "rail-item-4")->get_tooltip_text(), "Calendar");
}

TEST_F(SidebarActivityRailTest, ClicksReportTheirIndexAndTheHighlightFollowsTheModel) {
  EXPECT_TRUE(hasClass("rail-item-0", "highlighted"));
  Gtk::Widget* calendar = findByName(window, "rail-item-4");
  click("rail-item-4");
  click("rail-profile");
  EXPECT_EQ(selected, (std::vector<int>{4, 8}));

  auto model = rail->model();
  model.highlightedIndex = 4;
  rail->update(model);
  testing::pump();
  EXPECT_EQ(findByName(window, "rail-item-4"), calendar);  // the clicked tile stays the same widget
  EXPECT_TRUE(hasClass("rail-item-4", "highlighted"));
  EXPECT_FALSE(hasClass("rail-item-0", "highlighted"));

  // The profile index highlights the avatar, not the gear.
  model.highlightedIndex = 8;
  rail->update(model);
  auto* avatar = dynamic_cast<Gtk::Button*>(findByName(window, "rail-profile"))->get_child();
  EXPECT_TRUE(avatar->get_style_context()->has_class("highlighted"));
  EXPECT_FALSE(hasClass("rail-item-3", "highlighted"));
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(avatar)->get_text(), "AL");
  EXPECT_EQ(findByName(window, "rail-profile")->get_tooltip_text(), "ada@example.com");
}

TEST_F(SidebarActivityRailTest, TheTrackingIndicatorShowsTheStateAndToggles) {
  EXPECT_FALSE(hasClass("rail-tracking-dot", "on"));
  EXPECT_EQ(findByName(window, "rail-tracking-indicator")->get_tooltip_text(), "TRACKING PAUSED");
  Gtk::Widget* indicator = &rail->trackingIndicator();
  click("rail-tracking-indicator");
  EXPECT_EQ(toggles, 1);

  auto model = rail->model();
  model.trackingOn = true;
  rail->update(model);
  EXPECT_TRUE(hasClass("rail-tracking-dot", "on"));
  EXPECT_EQ(findByName(window, "rail-tracking-indicator")->get_tooltip_text(), "TRACKING ACTIVE");
  EXPECT_EQ(&rail->trackingIndicator(), indicator);  // a tour target survives updates
  // Green on, drawn 8 pixels wide, 6 in from the indicator's top and right edges.
  Gtk::Widget* dot = findByName(window, "rail-tracking-dot");
  auto colour = dot->get_style_context()->get_background_color();
  EXPECT_NEAR(colour.get_green(), 0xAF / 255.0, 0.01);
  EXPECT_EQ(dot->get_allocated_width(), 8);
  int x = 0, y = 0;
  dot->translate_coordinates(*indicator, 0, 0, x, y);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(indicator->get_allocated_width() - (x + 8), 6);
}

}  // namespace
}  // namespace tovra

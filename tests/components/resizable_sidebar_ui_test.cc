#include "app/components/resizable_sidebar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/theme_style.h"
#include "app/components/gtkmm_init.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

// Moves the real pointer through the X server (XTest), as a person's drag would.
void drag(int fromX, int fromY, int toX) {
  const std::string cmd = "xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) +
                          " mousedown 1 mousemove " + std::to_string((fromX + toX) / 2) + " " + std::to_string(fromY) +
                          " mousemove " + std::to_string(toX) + " " + std::to_string(fromY) + " mouseup 1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// A window with a calendar-like layout: the panel, then the rest. The owner keeps the width.
struct PanelWindow {
  PanelWindow(ResizeHandleEdge edge, const std::string& key) {
    initGtkmm();
    window.set_default_size(1200, 500);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    auto* content = Gtk::make_managed<Gtk::Label>("panel");
    auto* rest = Gtk::make_managed<Gtk::Label>("rest");
    rest->set_hexpand(true);
    panel = Gtk::make_managed<ResizableSidebar>(
        300, 220, 480,
        [this](double w) {
          reported.push_back(w);
          panel->setWidth(w);
        },
        *content, edge, key);
    if (edge == ResizeHandleEdge::trailing) {
      row->pack_start(*panel, Gtk::PACK_SHRINK);
      row->pack_start(*rest, Gtk::PACK_EXPAND_WIDGET);
    } else {
      row->pack_start(*rest, Gtk::PACK_EXPAND_WIDGET);
      row->pack_start(*panel, Gtk::PACK_SHRINK);
    }
    window.add(*row);
    testing::showAndWait(window);
  }

  // The handle's centre on the screen.
  std::pair<int, int> handleCentre(const std::string& key) {
    Gtk::Widget* handle = testing::findByName(window, key);
    EXPECT_NE(handle, nullptr);
    int x = 0, y = 0, ox = 0, oy = 0;
    handle->translate_coordinates(window, 0, 0, x, y);
    window.get_window()->get_origin(ox, oy);
    return {ox + x + handle->get_allocated_width() / 2, oy + y + handle->get_allocated_height() / 2};
  }

  Gtk::Window window;
  ResizableSidebar* panel = nullptr;
  std::vector<double> reported;
};

TEST(ResizableSidebarTest, DraggingTheHandleResizesWithinTheBoundsInvertedForALeadingHandle) {
  ThemeStyle theme;
  struct Case {
    const char* name;
    ResizeHandleEdge edge;
    int travel;
    double want;
  };
  const Case cases[] = {
      {"trailing, 50 right", ResizeHandleEdge::trailing, 50, 350},
      {"trailing, 40 left", ResizeHandleEdge::trailing, -40, 260},
      {"leading, 50 right", ResizeHandleEdge::leading, 50, 250},
      {"leading, 60 left", ResizeHandleEdge::leading, -60, 360},
      {"trailing, far right", ResizeHandleEdge::trailing, 400, 480},
      {"trailing, far left", ResizeHandleEdge::trailing, -250, 220},
      {"leading, far left", ResizeHandleEdge::leading, -400, 480},
      {"leading, far right", ResizeHandleEdge::leading, 200, 220},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = c.edge == ResizeHandleEdge::trailing ? "calendar-left-resize-handle" : "calendar-right-resize-handle";
    PanelWindow w(c.edge, key);
    ASSERT_EQ(w.panel->get_allocated_width(), 300);
    auto [x, y] = w.handleCentre(key);
    drag(x, y, x + c.travel);
    testing::pumpUntil([&] { return !w.reported.empty() && w.reported.back() == c.want; });
    ASSERT_FALSE(w.reported.empty());
    EXPECT_EQ(w.reported.back(), c.want);
    testing::pumpUntil([&] { return w.panel->get_allocated_width() == static_cast<int>(c.want); });
    EXPECT_EQ(w.panel->get_allocated_width(), static_cast<int>(c.want));
  }
}

TEST(ResizableSidebarTest, MovingOverTheHandleWithoutPressingChangesNothing) {
  ThemeStyle theme;
  PanelWindow w(ResizeHandleEdge::trailing, "handle");
  auto [x, y] = w.handleCentre("handle");
  const std::string cmd = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousemove " +
                          std::to_string(x + 60) + " " + std::to_string(y);
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  testing::readServerEvents();
  EXPECT_TRUE(w.reported.empty());
  EXPECT_EQ(w.panel->get_allocated_width(), 300);
}

}  // namespace
}  // namespace tovra

// The calendar screen on a real display over the provider graph: the week's header cells, task blocks
// placed as the grid geometry says, a tap moving the focus ring, the header's navigation and the now
// line in today's column.
#include "app/views/calendar_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include "app/components/calendar/calendar_time_grid.h"
#include "app/components/gtkmm_init.h"
#include "app/providers/calendar/calendar_model.h"
#include "app/services/calendar/time_grid_geometry.h"
#include "app/store/app_repository.h"
#include "tests/components/widget_finder.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using testing::findByName;
using testing::settle;

class CalendarViewTest : public testing::ProviderGraphTest {
 protected:
  CalendarViewTest() {
    initGtkmm();
    // Thursday 5 March 2026, 10:00.
    clock.setNowMicros(DateTime::local(2026, 3, 5, 10, 0).microsecondsSinceEpoch());
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
    configure();
  }
  ~CalendarViewTest() override {
    window.reset();
    settle();
  }

  void store(const char* id, DateTime start, DateTime end) {
    runUntilComplete(repository().upsert(
        models::Task{.id = id, .title = id, .status = "scheduled", .scheduledStart = start, .scheduledEnd = end}));
  }

  void show(int width = 1280) {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(width, 760);
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    view = Gtk::make_managed<CalendarView>(graph());
    overlay->add(*view);
    window->add(*overlay);
    testing::showAndWait(*window);
    arrive();
  }
  // Lets the providers load and the screen rebuild and lay out.
  void arrive() { testing::pumpUntilSettled(); }
  Gtk::Widget* shown(const std::string& name) {
    Gtk::Widget* widget = findByName(*window, name);
    return widget && widget->get_mapped() ? widget : nullptr;
  }
  // Shown and given its place (a new child of the grid is mapped before the layout allocates it).
  Gtk::Widget* placed(const std::string& name) {
    testing::pumpUntil([&] {
      Gtk::Widget* widget = shown(name);
      return widget && widget->get_allocation().get_x() >= 0;
    });
    return shown(name);
  }
  void click(const std::string& name) {
    auto* button = dynamic_cast<Gtk::Button*>(findByName(*window, name));
    ASSERT_NE(button, nullptr) << name;
    button->clicked();
    arrive();
  }
  std::string text(const std::string& name) {
    auto* label = dynamic_cast<Gtk::Label*>(shown(name));
    return label ? std::string(label->get_text()) : std::string("(hidden)");
  }
  // A press and release of the first button on the widget's own window.
  static void tap(Gtk::Widget& widget) {
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->button.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
      event->button.button = 1;
      event->button.x = 3;
      event->button.y = 3;
      gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
      gtk_widget_event(widget.gobj(), event);
      gdk_event_free(event);
    }
  }

  std::unique_ptr<Gtk::Window> window;
  CalendarView* view = nullptr;
};

TEST_F(CalendarViewTest, EachWeekBlockIsAllocatedWhereTheGridGeometryPutsIt) {
  store("review", DateTime::local(2026, 3, 3, 9, 0), DateTime::local(2026, 3, 3, 10, 0));
  store("pairing", DateTime::local(2026, 3, 3, 9, 30), DateTime::local(2026, 3, 3, 11, 0));
  store("planning", DateTime::local(2026, 3, 5, 13, 0), DateTime::local(2026, 3, 5, 13, 45));
  store("late", DateTime::local(2026, 3, 6, 23, 0), DateTime::local(2026, 3, 7, 1, 0));
  show();
  EXPECT_EQ(shown("week-day-header-0"), nullptr);  // day mode has no week header
  click("calendar-view-week");

  for (int i = 0; i < 7; ++i) EXPECT_NE(shown("week-day-header-" + std::to_string(i)), nullptr) << i;
  ASSERT_NE(placed("day-column-6"), nullptr);
  ASSERT_NE(shown("calendar-week-grid"), nullptr);
  const auto columns = view->timeGrid()->columns();
  ASSERT_EQ(columns.size(), 7u);
  ASSERT_GT(columns[0].width, 50);

  const auto tasks = runUntilComplete(repository().get<models::Task>(ReadPolicy::localOnly));
  int checked = 0;
  for (const auto& column : columns) {
    EXPECT_EQ(column.widget->get_allocation().get_x(), static_cast<int>(std::floor(column.left))) << column.index;
    for (const auto& block : time_grid::taskBlocks(column.day, time_grid::tasksStartingOn(column.day, tasks), column.width, false)) {
      Gtk::Widget* widget = placed("scheduled-task-" + *block.task.id);
      ASSERT_NE(widget, nullptr) << *block.task.id;
      const Gtk::Allocation a = widget->get_allocation();
      EXPECT_EQ(a.get_x(), static_cast<int>(std::floor(column.left + block.rect.left))) << *block.task.id;
      EXPECT_EQ(a.get_y(), static_cast<int>(std::floor(block.rect.top))) << *block.task.id;
      EXPECT_EQ(a.get_width(), static_cast<int>(std::round(block.rect.width))) << *block.task.id;
      EXPECT_EQ(a.get_height(), static_cast<int>(std::round(block.rect.height))) << *block.task.id;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 4);
  // The late block is in Friday's column only, down to the foot of the grid.
  const Gtk::Allocation late = placed("scheduled-task-late")->get_allocation();
  EXPECT_GE(late.get_x(), static_cast<int>(columns[5].left));
  EXPECT_LT(late.get_x(), static_cast<int>(columns[6].left));
  EXPECT_EQ(late.get_y() + late.get_height(), 1440);
}

TEST_F(CalendarViewTest, ATapOnABlockMovesTheFocusRingFromTheTaskNearestNow) {
  store("now", DateTime::local(2026, 3, 5, 9, 30), DateTime::local(2026, 3, 5, 10, 30));
  store("later", DateTime::local(2026, 3, 5, 14, 0), DateTime::local(2026, 3, 5, 15, 0));
  show();
  EXPECT_NE(shown("task-focus-ring-now"), nullptr);
  EXPECT_EQ(shown("task-focus-ring-later"), nullptr);

  tap(*shown("scheduled-task-later"));
  arrive();
  EXPECT_EQ(view->model().selectedTaskId(), "later");
  EXPECT_NE(shown("task-focus-ring-later"), nullptr);
  EXPECT_EQ(shown("task-focus-ring-now"), nullptr);
}

TEST_F(CalendarViewTest, TheHeaderNavigatesPeriodsAndModes) {
  show();
  EXPECT_EQ(text("calendar-title-main"), "5 March ");
  EXPECT_EQ(text("calendar-title-below"), "Thursday, Week 10");
  click("calendar-next-period");
  EXPECT_EQ(text("calendar-title-main"), "6 March ");
  click("calendar-view-month");
  EXPECT_EQ(text("calendar-title-main"), "March ");
  EXPECT_EQ(text("calendar-title-below"), "(hidden)");
  EXPECT_NE(shown("calendar-month-grid"), nullptr);
  EXPECT_EQ(shown("calendar-details-panel"), nullptr);
  click("calendar-previous-period");
  EXPECT_EQ(text("calendar-title-main"), "February ");
  click("calendar-view-year");
  EXPECT_EQ(text("calendar-title-main"), "2026");
  EXPECT_NE(shown("year-day-2-1"), nullptr);
  click("calendar-today");
  click("calendar-view-day");
  EXPECT_EQ(text("calendar-title-main"), "5 March ");
  EXPECT_NE(shown("calendar-details-panel"), nullptr);
  EXPECT_NE(shown("calendar-day-grid"), nullptr);
}

TEST_F(CalendarViewTest, TheControlsWrapBelowTheTitleOnlyWhenOneLineIsTooNarrow) {
  auto controlsBelowTitle = [&] {
    Gtk::Widget* title = placed("calendar-title-main");
    Gtk::Widget* next = placed("calendar-next-period");
    int x = 0, y = 0;
    next->translate_coordinates(*title, 0, 0, x, y);
    return y >= title->get_allocated_height();
  };
  show(1280);
  EXPECT_FALSE(controlsBelowTitle());
  window.reset();
  settle();
  show(900);
  testing::pumpUntil(controlsBelowTitle);
  EXPECT_TRUE(controlsBelowTitle());
  click("calendar-view-week");  // the moved controls still act
  EXPECT_EQ(text("calendar-title-below"), "Week 10");
}

TEST_F(CalendarViewTest, TheNowLineSitsInTodaysColumnAtTheCurrentMinute) {
  show();
  click("calendar-view-week");
  Gtk::Widget* line = placed("calendar-now-indicator");
  ASSERT_NE(line, nullptr);
  const auto columns = view->timeGrid()->columns();
  ASSERT_EQ(columns.size(), 7u);
  EXPECT_EQ(line->get_allocation().get_x(), static_cast<int>(std::floor(columns[4].left)));  // Thursday
  EXPECT_EQ(line->get_allocation().get_y(), 600 - 4);
  // Opened on today's week, the grid is scrolled so that 10:00 sits in the middle.
  auto adjustment = view->timeGrid()->scroller().get_vadjustment();
  const double page = adjustment->get_page_size();
  ASSERT_GT(page, 0);
  testing::pumpUntil([&] { return adjustment->get_value() > 0; });
  EXPECT_DOUBLE_EQ(adjustment->get_value(), time_grid::scrollOffsetForNow(DateTime::local(2026, 3, 5, 10, 0), page));
  // Another week has no now line.
  click("calendar-next-period");
  EXPECT_EQ(shown("calendar-now-indicator"), nullptr);
}

}  // namespace
}  // namespace tovra

// Dragging tasks on the calendar screen over the provider graph and its store, with real pointer
// events: a block dragged 47 pixels is stored 45 minutes later; a backlog row dropped 607 pixels down becomes a stored 10:00-10:30 copy drawn at once while
// the row stays with its ×1 badge; a block dropped on the side panel goes back to the backlog; a row
// over a month cell tints it and its drop asks for a time (cancelled: nothing is stored); quick-add
// keeps blank text and stores a trimmed title.
#include "app/views/calendar_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include "app/components/calendar/calendar_drag_controller.h"
#include "app/components/gtkmm_init.h"
#include "app/providers/calendar/calendar_model.h"
#include "app/store/app_repository.h"
#include "tests/components/pointer_drag.h"
#include "tests/components/widget_finder.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using namespace testing;

std::vector<Gtk::Widget*> findAllByPrefix(Gtk::Widget& root, const std::string& prefix) {
  std::vector<Gtk::Widget*> out;
  std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& w) {
    if (w.get_name().substr(0, prefix.size()) == prefix && w.get_mapped()) out.push_back(&w);
    if (auto* c = dynamic_cast<Gtk::Container*>(&w))
      for (Gtk::Widget* child : c->get_children()) walk(*child);
  };
  walk(root);
  return out;
}

class CalendarDragTest : public testing::ProviderGraphTest {
 protected:
  CalendarDragTest() {
    initGtkmm();
    clock.setNowMicros(DateTime::local(2026, 3, 5, 10, 0).microsecondsSinceEpoch());
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
    configure();
  }
  ~CalendarDragTest() override {
    window.reset();
    settle();
  }

  void store(models::Task task) { runUntilComplete(repository().upsert(std::move(task))); }
  std::vector<models::Task> stored() { return runUntilComplete(repository().get<models::Task>(ReadPolicy::localOnly)); }

  void show() {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(1280, 760);
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    view = Gtk::make_managed<CalendarView>(graph());
    overlay->add(*view);
    window->add(*overlay);
    showAndWait(*window);
    arrive();
  }
  void arrive() { pumpUntilSettled(); }
  Gtk::Widget* shown(const std::string& name) {
    pumpUntil([&] {
      Gtk::Widget* w = findByName(*window, name);
      return w && w->get_mapped() && w->get_allocation().get_x() >= 0;
    }, std::chrono::seconds(3));
    Gtk::Widget* w = findByName(*window, name);
    return w && w->get_mapped() ? w : nullptr;
  }
  // Drags from a point of one widget to a point of another and lets the writes land.
  void dragBetween(Gtk::Widget& from, int fx, int fy, Gtk::Widget& to, int tx, int ty, bool letGo = true) {
    auto [x0, y0] = onScreen(from, fx, fy);
    auto [x1, y1] = onScreen(to, tx, ty);
    pressAndMove(x0, y0, x1 - x0, y1 - y0);
    if (!letGo) return;
    release();
    pumpUntil([&] { return !view->dragController().active(); });
    arrive();
  }

  std::unique_ptr<Gtk::Window> window;
  CalendarView* view = nullptr;
};

TEST_F(CalendarDragTest, ARowDropped607PixelsDownIsDrawnAtOnceAndStoredAsA1000To1030CopyWhileTheRowStays) {
  store(models::Task{.id = "plan", .title = "Plan", .status = "backlog"});
  show();
  Gtk::Widget* row = shown("backlog-task-plan");
  Gtk::Widget* column = shown("day-column-0");
  ASSERT_NE(row, nullptr);
  ASSERT_NE(column, nullptr);
  dragBetween(*row, 40, 10, *column, 30, 607, false);
  release();
  // Drawn before the store is read again: laid out in the frame after the drop.
  pumpUntil([&] {
    const auto blocks = findAllByPrefix(*window, "scheduled-task-");
    return !view->dragController().active() && blocks.size() == 1 && blocks[0]->get_allocation().get_x() >= 0;
  });
  const auto blocks = findAllByPrefix(*window, "scheduled-task-");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]->get_allocation().get_y(), 600);
  arrive();

  std::vector<models::Task> copies;
  for (const auto& task : stored())
    if (task.sourceTaskId == "plan") copies.push_back(task);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].scheduledStart->microsecondsSinceEpoch(), DateTime::local(2026, 3, 5, 10, 0).microsecondsSinceEpoch());
  EXPECT_EQ(copies[0].scheduledEnd->microsecondsSinceEpoch(), DateTime::local(2026, 3, 5, 10, 30).microsecondsSinceEpoch());
  EXPECT_NE(shown("backlog-task-plan"), nullptr);
  pumpUntil([&] { return shown("backlog-copy-badge-plan") != nullptr; });
  auto* badge = dynamic_cast<Gtk::Label*>(shown("backlog-copy-badge-plan"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->get_text(), "\u00d71");
}

TEST_F(CalendarDragTest, ABlockDragged47PixelsIsStoredAt1045To1145) {
  store(models::Task{.id = "work", .title = "Work", .status = "scheduled", .scheduledStart = DateTime::local(2026, 3, 5, 10, 0),
                     .scheduledEnd = DateTime::local(2026, 3, 5, 11, 0)});
  show();
  Gtk::Widget* block = shown("scheduled-task-work");
  ASSERT_NE(block, nullptr);
  dragBetween(*block, 20, 10, *block, 20, 57);
  auto storedStart = [&] {
    settle();
    for (const auto& task : stored())
      if (task.id == "work") return task.scheduledStart->microsecondsSinceEpoch();
    return std::int64_t{0};
  };
  pumpUntil([&] { return storedStart() == DateTime::local(2026, 3, 5, 10, 45).microsecondsSinceEpoch(); });
  for (const auto& task : stored())
    if (task.id == "work") {
      EXPECT_EQ(task.scheduledStart->microsecondsSinceEpoch(), DateTime::local(2026, 3, 5, 10, 45).microsecondsSinceEpoch());
      EXPECT_EQ(task.scheduledEnd->microsecondsSinceEpoch(), DateTime::local(2026, 3, 5, 11, 45).microsecondsSinceEpoch());
    }
}

TEST_F(CalendarDragTest, ABlockDroppedOnTheSidePanelGoesBackToTheBacklog) {
  store(models::Task{.id = "work", .title = "Work", .status = "scheduled", .scheduledStart = DateTime::local(2026, 3, 5, 10, 0),
                     .scheduledEnd = DateTime::local(2026, 3, 5, 11, 0)});
  show();
  Gtk::Widget* block = shown("scheduled-task-work");
  Gtk::Widget* panel = shown("calendar-side-panel-content");
  ASSERT_NE(block, nullptr);
  ASSERT_NE(panel, nullptr);
  dragBetween(*block, 20, 10, *panel, 120, 300);
  pumpUntil([&] {
    settle();
    for (const auto& task : stored())
      if (task.id == "work") return task.status == "backlog";
    return false;
  });
  for (const auto& task : stored())
    if (task.id == "work") {
      EXPECT_EQ(task.status, "backlog");
      EXPECT_FALSE(task.scheduledStart.has_value());
    }
}

TEST_F(CalendarDragTest, ARowOverAMonthCellTintsItAndItsDropAsksForATimeThatCancelledStoresNothing) {
  store(models::Task{.id = "plan", .title = "Plan", .status = "backlog"});
  show();
  view->model().setMode(CalendarViewMode::month);
  arrive();
  Gtk::Widget* row = shown("backlog-task-plan");
  Gtk::Widget* cell = shown("month-day-10");
  ASSERT_NE(row, nullptr);
  ASSERT_NE(cell, nullptr);
  dragBetween(*row, 40, 10, *cell, 20, 20, false);
  // The screen may rebuild its cells meanwhile; the tint stays on the day.
  auto tinted = [&] {
    Gtk::Widget* now = findByName(*window, "month-day-10");
    return now && now->get_style_context()->has_class("drop-hover");
  };
  pumpUntil(tinted);
  EXPECT_TRUE(tinted());
  const std::size_t before = stored().size();
  release();
  pumpUntil([&] { return findInAnyWindow("time-picker-cancel") != nullptr; });
  auto* cancel = dynamic_cast<Gtk::Button*>(findInAnyWindow("time-picker-cancel"));
  ASSERT_NE(cancel, nullptr);
  EXPECT_FALSE(tinted());
  cancel->clicked();
  arrive();
  EXPECT_EQ(stored().size(), before);
}

TEST_F(CalendarDragTest, QuickAddKeepsBlankTextAndStoresATrimmedTitle) {
  show();
  auto* field = dynamic_cast<Gtk::Entry*>(shown("calendar-add-task-field"));
  ASSERT_NE(field, nullptr);
  field->set_text("   ");
  field->activate();
  arrive();
  EXPECT_EQ(field->get_text(), "   ");
  EXPECT_TRUE(stored().empty());
  field->set_text("  Read the notes ");
  field->activate();
  pumpUntil([&] {
    settle();
    return field->get_text().empty();
  });
  EXPECT_EQ(field->get_text(), "");
  const auto tasks = stored();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].title, "Read the notes");
  EXPECT_NE(shown("backlog-task-" + *tasks[0].id), nullptr);
}

}  // namespace
}  // namespace tovra

// The time grid's drag and resize under real pointer events: a block dragged by 47 pixels shows and
// asks for 10:45-11:45 on the day of the column it is dropped in; the optimistic version stays until
// the list after its write shows what was stored (a failed push may follow a save that stood); the
// grip writes nothing for 2 pixels and 5 more minutes for 3.
#include "app/components/calendar/calendar_time_grid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include "app/components/calendar/calendar_drag_controller.h"
#include "app/components/gtkmm_init.h"
#include "app/components/theme_style.h"
#include "tests/components/pointer_drag.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

using namespace testing;

models::Task block(const char* id, const char* status, DateTime start, DateTime end) {
  return models::Task{.id = id, .title = id, .status = status, .scheduledStart = start, .scheduledEnd = end};
}

struct Moved {
  models::Task task;
  DateTime when;
  WriteEnded ended;
};

class GridWindow {
 public:
  explicit GridWindow(std::vector<models::Task> tasks) {
    initGtkmm();
    window.set_default_size(1100, 760);
    TimeGridActions actions;
    actions.onTaskTap = [this](const models::Task& task) { taps.push_back(*task.id); };
    actions.onMove = [this](const models::Task& task, const DateTime& start, WriteEnded ended) {
      moves.push_back({task, start, std::move(ended)});
    };
    actions.onResize = [this](const models::Task& task, const DateTime& end, WriteEnded ended) {
      resizes.push_back({task, end, std::move(ended)});
    };
    grid = Gtk::make_managed<CalendarTimeGrid>(std::move(actions), &drag);
    overlay.add(*grid);
    window.add(overlay);
    feed(std::move(tasks));
    showAndWait(window);
    pumpUntil([&] { return grid->scroller().get_vadjustment()->get_value() > 0; });
  }
  ~GridWindow() { window.remove(); }

  void feed(std::vector<models::Task> tasks) {
    TimeGridInputs in;
    for (int i = 0; i < 7; ++i) in.days.push_back(DateTime::local(2026, 3, 1 + i));
    in.gridKey = "calendar-week-grid";
    in.now = DateTime::local(2026, 3, 5, 10, 0);
    in.tasks = std::move(tasks);
    in.selectedTaskId = "work";
    grid->update(std::move(in));
    pump();
  }
  // Laid out: a block that moved keeps its old allocation until the next frame.
  Gtk::Widget* widget(const std::string& name) {
    pumpUntilSettled();
    pumpUntil([&] {
      Gtk::Widget* w = findByName(window, name);
      return w && w->get_mapped() && w->get_allocation().get_x() >= 0;
    });
    return findByName(window, name);
  }
  // The top of the block in the grid's content, in minutes from midnight.
  int topOf(const std::string& id) { return widget("scheduled-task-" + id)->get_allocation().get_y(); }

  ThemeStyle theme;
  CalendarDragController drag;
  Gtk::Window window;
  Gtk::Overlay overlay;
  CalendarTimeGrid* grid = nullptr;
  std::vector<std::string> taps;
  std::vector<Moved> moves;
  std::vector<Moved> resizes;
};

const DateTime kTen = DateTime::local(2026, 3, 5, 10, 0);
const DateTime kEleven = DateTime::local(2026, 3, 5, 11, 0);

TEST(CalendarTimeGridDrag, ABlockDragged47PixelsShowsAndMovesTo1045OnTheDayOfTheColumnUnderThePointer) {
  const struct {
    const char* what;
    const char* status;
    int columns;  // to the right
    DateTime want;
  } cases[] = {
      {"same column", "scheduled", 0, DateTime::local(2026, 3, 5, 10, 45)},
      {"next day's column", "scheduled", 1, DateTime::local(2026, 3, 6, 10, 45)},
      {"a completed block", "completed", 0, DateTime::local(2026, 3, 5, 10, 45)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GridWindow w({block("work", c.status, kTen, kEleven)});
    Gtk::Widget* b = w.widget("scheduled-task-work");
    ASSERT_NE(b, nullptr);
    const int columnWidth = static_cast<int>(w.grid->columns()[0].width);
    auto [x, y] = onScreen(*b, b->get_allocated_width() / 2, 10);
    pressAndMove(x, y, columnWidth * c.columns, 47);
    pumpUntil([&] { return w.grid->pillText() == "10:45 AM \u2013 11:45 AM"; });
    EXPECT_EQ(w.grid->pillText(), "10:45 AM \u2013 11:45 AM");
    release();
    pumpUntil([&] { return !w.moves.empty() && !w.drag.active(); });
    ASSERT_EQ(w.moves.size(), 1u);
    EXPECT_EQ(w.moves[0].when.microsecondsSinceEpoch(), c.want.microsecondsSinceEpoch());
    EXPECT_TRUE(w.taps.empty());  // the release that ends a drag is no tap
    // Drawn at once where it was dropped.
    EXPECT_EQ(w.topOf("work"), 645);
  }
}

// A write that failed may have failed in its push after the save stood: the block stays where it was
// dropped until the list that follows shows what was stored.
TEST(CalendarTimeGridDrag, TheOptimisticVersionStaysUntilTheStoredListShowsWhatStood) {
  const DateTime kMoved = DateTime::local(2026, 3, 5, 10, 45);
  const struct {
    const char* what;
    bool ended;
    bool failed;
    DateTime next;  // the start in the list that arrives afterwards
    int wantTop;
  } cases[] = {
      {"the save failed: the old times come back", true, true, kTen, 600},
      {"the push failed after the save stood: no jump back", true, true, kMoved, 645},
      {"ended write, then another device's change", true, false, DateTime::local(2026, 3, 5, 13, 0), 780},
      {"write still running, old list again", false, false, kTen, 645},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GridWindow w({block("work", "scheduled", kTen, kEleven)});
    Gtk::Widget* b = w.widget("scheduled-task-work");
    auto [x, y] = onScreen(*b, b->get_allocated_width() / 2, 10);
    pressAndMove(x, y, 0, 47);
    release();
    pumpUntil([&] { return !w.moves.empty() && !w.drag.active(); });
    ASSERT_EQ(w.moves.size(), 1u);
    EXPECT_EQ(w.topOf("work"), 645);
    if (c.ended) w.moves[0].ended(c.failed);
    pump();
    EXPECT_EQ(w.topOf("work"), 645) << "nothing moves before the stored list";
    w.feed({block("work", "scheduled", c.next, c.next + std::chrono::hours(1))});
    pumpUntil([&] { return w.topOf("work") == c.wantTop; });
    EXPECT_EQ(w.topOf("work"), c.wantTop);
  }
}

// Dragged twice in quick succession: the first write's end and the list it stored leave the second
// block where it was dropped until its own write is done.
TEST(CalendarTimeGridDrag, ASecondDragKeepsItsBlockWhenTheFirstWriteEnds) {
  GridWindow w({block("work", "scheduled", kTen, kEleven)});
  for (int dy : {47, 60}) {
    Gtk::Widget* b = w.widget("scheduled-task-work");
    auto [x, y] = onScreen(*b, b->get_allocated_width() / 2, 10);
    const std::size_t before = w.moves.size();
    pressAndMove(x, y, 0, dy);
    release();
    pumpUntil([&] { return w.moves.size() > before && !w.drag.active(); });
  }
  ASSERT_EQ(w.moves.size(), 2u);
  EXPECT_EQ(w.moves[1].when.microsecondsSinceEpoch(), DateTime::local(2026, 3, 5, 11, 45).microsecondsSinceEpoch());
  EXPECT_EQ(w.topOf("work"), 705);
  const DateTime firstStored = DateTime::local(2026, 3, 5, 10, 45);
  w.moves[0].ended(false);
  w.feed({block("work", "scheduled", firstStored, firstStored + std::chrono::hours(1))});
  EXPECT_EQ(w.topOf("work"), 705) << "the second block stays while its write runs";
  w.moves[1].ended(false);
  const DateTime secondStored = DateTime::local(2026, 3, 5, 11, 45);
  w.feed({block("work", "scheduled", secondStored, secondStored + std::chrono::hours(1))});
  EXPECT_EQ(w.topOf("work"), 705);
}

TEST(CalendarTimeGridDrag, TheGripWritesNothingFor2PixelsAndFiveMoreMinutesFor3) {
  const struct {
    int dy;
    std::optional<DateTime> want;
  } cases[] = {{2, std::nullopt}, {3, DateTime::local(2026, 3, 5, 11, 5)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dy);
    GridWindow w({block("work", "scheduled", kTen, kEleven)});
    Gtk::Widget* grip = w.widget("resize-handle-work");
    ASSERT_NE(grip, nullptr);
    auto [x, y] = onScreen(*grip, grip->get_allocated_width() / 2, 9);
    xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 mousemove " + std::to_string(x) + " " +
        std::to_string(y + c.dy));
    if (c.want) {
      pumpUntil([&] { return w.grid->pillText() == "10:00 AM \u2013 11:05 AM"; });
      EXPECT_EQ(w.grid->pillText(), "10:00 AM \u2013 11:05 AM");
    }
    release();
    pumpUntil([&] { return !w.resizes.empty(); }, std::chrono::milliseconds(c.want ? 5000 : 400));
    if (!c.want) {
      EXPECT_TRUE(w.resizes.empty());
      continue;
    }
    ASSERT_EQ(w.resizes.size(), 1u);
    EXPECT_EQ(w.resizes[0].when.microsecondsSinceEpoch(), c.want->microsecondsSinceEpoch());
    pumpUntil([&] { return w.widget("scheduled-task-work")->get_allocated_height() == 65; });
    EXPECT_EQ(w.widget("scheduled-task-work")->get_allocated_height(), 65);
  }
}

}  // namespace
}  // namespace tovra

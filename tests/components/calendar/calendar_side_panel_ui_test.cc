// The calendar's side panel as the screen feeds it: the source menu and import buttons follow the
// connected sources, an outside source hides quick-add and lists its tasks then its cards, the Done list
// shows ticks and struck titles without badges or drags and builds a long list as it is scrolled to,
// copy badges say how many, the mini month steps across the year, and a block dropped on the panel
// goes back to the backlog while a row does not.
#include "app/components/calendar/calendar_side_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "app/components/calendar/calendar_drag_controller.h"
#include "app/components/gtkmm_init.h"
#include "app/components/theme_style.h"
#include "tests/components/pointer_drag.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

using namespace testing;

models::Task backlogTask(const char* id) { return models::Task{.id = id, .title = id, .status = "backlog"}; }

class PanelWindow {
 public:
  PanelWindow() {
    initGtkmm();
    window.set_default_size(900, 700);
    SidePanelActions actions;
    actions.onSourceChanged = [this](const std::string& s) { sources.push_back(s); };
    actions.onShowCompletedChanged = [this](bool done) { segments.push_back(done); };
    actions.onSubmitTitle = [this](const std::string& text) { submitted.push_back(text); };
    actions.onUnschedule = [this](const models::Task& task) { unscheduled.push_back(*task.id); };
    actions.onSelectDay = [this](const DateTime& day) { days.push_back(day); };
    panel = Gtk::make_managed<CalendarSidePanel>(std::move(actions), drag);
    panel->set_size_request(300, -1);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    row->pack_start(*panel, Gtk::PACK_SHRINK);
    rest = Gtk::make_managed<Gtk::Label>("grid");
    rest->set_hexpand(true);
    row->pack_start(*rest, Gtk::PACK_EXPAND_WIDGET);
    overlay.add(*row);
    window.add(overlay);
  }
  ~PanelWindow() { window.remove(); }

  void show(SidePanelInputs in) {
    panel->update(std::move(in));
    if (!window.get_mapped()) showAndWait(window);
    pump();
  }
  Gtk::Widget* shown(const std::string& name) {
    Gtk::Widget* w = findByName(window, name);
    return w && w->is_visible() && w->get_child_visible() && w->get_mapped() ? w : nullptr;
  }

  ThemeStyle theme;
  CalendarDragController drag;
  Gtk::Window window;
  Gtk::Overlay overlay;
  CalendarSidePanel* panel = nullptr;
  Gtk::Label* rest = nullptr;
  std::vector<std::string> sources, submitted, unscheduled;
  std::vector<bool> segments;
  std::vector<DateTime> days;
};

SidePanelInputs inputs() {
  SidePanelInputs in;
  in.now = DateTime::local(2026, 3, 5, 10, 0);
  in.selectedDay = DateTime::local(2026, 3, 5);
  in.source = "tovra";
  in.backlog = AsyncValue<std::vector<models::Task>>::data({backlogTask("write")});
  in.completed = AsyncValue<std::vector<models::Task>>::data(
      {models::Task{.id = "shipped", .title = "shipped", .status = "scheduled"}});
  return in;
}

TEST(CalendarSidePanel, TheSourceMenuAndImportButtonsFollowTheConnectedSources) {
  PanelWindow w;
  w.show(inputs());
  EXPECT_EQ(w.shown("backlog-source-dropdown"), nullptr);
  EXPECT_EQ(w.shown("import-from-github-button"), nullptr);
  EXPECT_EQ(w.shown("import-from-gmail-button"), nullptr);
  EXPECT_NE(w.shown("calendar-add-task-field"), nullptr);

  SidePanelInputs github = inputs();
  github.connectedSources = {"github"};
  w.show(github);
  EXPECT_NE(w.shown("import-from-github-button"), nullptr);
  EXPECT_EQ(w.shown("import-from-asana-button"), nullptr);
  auto* menu = dynamic_cast<Gtk::ComboBoxText*>(w.shown("backlog-source-dropdown"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->get_active_text(), "Tovra tasks");
  menu->set_active_id("github");
  EXPECT_EQ(w.sources, (std::vector<std::string>{"github"}));

  // GitHub chosen: no quick-add; the imported tasks, then the cards not yet imported.
  github.source = "github";
  github.sourceTasks = AsyncValue<std::vector<models::Task>>::data(
      {models::Task{.id = "gh-1", .title = "Imported", .status = "backlog", .externalProvider = "github"},
       models::Task{.id = "external-card:github:7", .title = "Card", .status = "backlog", .externalProvider = "github"}});
  w.show(github);
  EXPECT_EQ(w.shown("calendar-add-task-field"), nullptr);
  EXPECT_NE(w.shown("backlog-task-gh-1"), nullptr);
  EXPECT_NE(w.shown("backlog-task-external-card:github:7"), nullptr);
  EXPECT_EQ(w.shown("backlog-task-write"), nullptr);

  // Done: quick-add again, no menu.
  github.showCompleted = true;
  w.show(github);
  EXPECT_NE(w.shown("calendar-add-task-field"), nullptr);
  EXPECT_EQ(w.shown("backlog-source-dropdown"), nullptr);
  EXPECT_NE(w.shown("backlog-task-shipped"), nullptr);
}

TEST(CalendarSidePanel, CopyBadgesSayHowManyAndTheDoneListHasNone) {
  PanelWindow w;
  SidePanelInputs in = inputs();
  in.copyCounts = {{"write", 2}, {"shipped", 3}};
  w.show(in);
  auto* badge = dynamic_cast<Gtk::Label*>(w.shown("backlog-copy-badge-write"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->get_text(), "\u00d72");
  EXPECT_EQ(badge->get_tooltip_text(), "Scheduled 2 times");

  in.showCompleted = true;
  w.show(in);
  ASSERT_NE(w.shown("backlog-task-shipped"), nullptr);
  EXPECT_EQ(w.shown("backlog-copy-badge-shipped"), nullptr);
  // Shown as done whatever its status: the title struck through.
  std::vector<Gtk::Label*> labels;
  std::function<void(Gtk::Widget&)> collect = [&](Gtk::Widget& widget) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) labels.push_back(label);
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
      for (Gtk::Widget* child : container->get_children()) collect(*child);
  };
  collect(*w.shown("backlog-task-shipped"));
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels[0]->get_label(), "<s>shipped</s>");
}

// Years of done tasks must not be built into rows all at once: the first page's worth is built, and
// more as the list is scrolled towards its end, until the last task can be reached.
TEST(CalendarSidePanel, ALongDoneListBuildsItsRowsAsTheyAreScrolledTo) {
  PanelWindow w;
  SidePanelInputs in = inputs();
  std::vector<models::Task> done;
  for (int i = 0; i < 500; ++i) {
    const std::string id = "done-" + std::to_string(i);
    done.push_back(models::Task{.id = id, .title = id, .status = "completed"});
  }
  in.completed = AsyncValue<std::vector<models::Task>>::data(done);
  in.showCompleted = true;
  w.show(in);
  auto* list = dynamic_cast<Gtk::Box*>(w.shown("calendar-backlog-list"));
  ASSERT_NE(list, nullptr);
  auto rows = [&] { return list->get_children().size(); };
  const std::size_t first = rows();
  EXPECT_GT(first, 0u);
  EXPECT_LT(first, 100u);
  EXPECT_NE(w.shown("backlog-task-done-0"), nullptr);

  auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(list->get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
  ASSERT_NE(scroller, nullptr);
  auto adjustment = scroller->get_vadjustment();
  for (int scrolls = 0; scrolls < 100 && rows() < done.size(); ++scrolls) {
    adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
    // The rows built for this scroll lengthen the range only once the list is laid out again.
    const bool laidOut = pumpUntil([&] {
      return rows() == done.size() || adjustment->get_value() < adjustment->get_upper() - adjustment->get_page_size();
    });
    if (!laidOut) break;
  }
  EXPECT_EQ(rows(), done.size());
  EXPECT_NE(findByName(w.window, "backlog-task-done-499"), nullptr);
}

TEST(CalendarSidePanel, TheMiniMonthsChevronsStepToTheFirstOfTheNextMonthAcrossTheYear) {
  const struct {
    DateTime selected;
    DateTime want;
  } cases[] = {{DateTime::local(2026, 1, 31), DateTime::local(2026, 2, 1)},
               {DateTime::local(2026, 12, 15), DateTime::local(2027, 1, 1)}};
  for (const auto& c : cases) {
    PanelWindow w;
    SidePanelInputs in = inputs();
    in.selectedDay = c.selected;
    w.show(in);
    auto* next = dynamic_cast<Gtk::Button*>(w.shown("calendar-mini-month-next"));
    ASSERT_NE(next, nullptr);
    next->clicked();
    ASSERT_EQ(w.days.size(), 1u);
    EXPECT_EQ(w.days[0].microsecondsSinceEpoch(), c.want.microsecondsSinceEpoch());
  }
}

TEST(CalendarSidePanel, ABlockDroppedOnThePanelIsUnscheduledAndABacklogRowDroppedBackIsNot) {
  PanelWindow w;
  w.show(inputs());
  // A stand-in for a grid block: a scheduled task dragged from outside the panel onto it.
  auto* blockSource = Gtk::make_managed<Gtk::EventBox>();
  blockSource->set_size_request(80, 40);
  blockSource->set_halign(Gtk::ALIGN_END);
  blockSource->set_valign(Gtk::ALIGN_START);
  w.overlay.add_overlay(*blockSource);
  blockSource->show();
  w.drag.attach(*blockSource, [] {
    DragOffer offer;
    offer.task = models::Task{.id = "block", .title = "block", .status = "completed"};
    return std::optional<DragOffer>(offer);
  });
  pump();
  Gtk::Widget* row = w.shown("backlog-task-write");
  ASSERT_NE(row, nullptr);

  auto [rx, ry] = onScreen(*row, 40, 10);
  pressAndMove(rx, ry, 20, 60);
  release();
  pumpUntil([&] { return !w.drag.active(); });
  EXPECT_TRUE(w.unscheduled.empty());

  ASSERT_TRUE(pumpUntilSettled());  // mapped at once, laid out a frame later
  auto [bx, by] = onScreen(*blockSource, 40, 20);
  auto [px, py] = onScreen(*w.panel, 150, 200);
  pressAndMove(bx, by, px - bx, py - by);
  release();
  pumpUntil([&] { return !w.unscheduled.empty(); });
  EXPECT_EQ(w.unscheduled, (std::vector<std::string>{"block"}));
}

}  // namespace
}  // namespace tovra

// The task details panel for the kinds of task it shows: which controls are there, what the planned,
// status and category choices call, the title's submit rules (Enter, and a press anywhere else in the
// window), the schedule editor's end rule and the figures of a window on another day.
#include "app/components/calendar/calendar_details_panel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include "app/components/gtkmm_init.h"
#include "app/components/theme_style.h"
#include "tests/components/pointer_drag.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

using namespace testing;

const DateTime kNine = DateTime::local(2026, 3, 5, 9, 0);

class DetailsWindow {
 public:
  DetailsWindow() {
    initGtkmm();
    window.set_default_size(800, 700);
    DetailsActions a;
    a.onComplete = [this](const models::Task&) { calls.push_back("complete"); };
    a.onUnschedule = [this](const models::Task&) { calls.push_back("unschedule"); };
    a.onReopen = [this](const models::Task&) { calls.push_back("reopen"); };
    a.onRename = [this](const models::Task&, const std::string& title) { calls.push_back("rename " + title); };
    a.onReschedule = [this](const models::Task&, const DateTime& start, const DateTime& end) {
      calls.push_back("reschedule " + std::to_string(start.toLocal().hour()) + ":" + std::to_string(start.toLocal().minute()) +
                      "-" + std::to_string(end.toLocal().hour()) + ":" + std::to_string(end.toLocal().minute()));
    };
    a.onCategoryChanged = [this](const models::Task&, std::shared_ptr<const models::Category> c) {
      calls.push_back("category " + (c ? c->displayName : std::string("none")));
    };
    a.onPlannedChanged = [this](const models::Task&, std::int64_t minutes) { calls.push_back("planned " + std::to_string(minutes)); };
    a.pickDate = [](Gtk::Widget&, const DateTime&, std::function<void(int, int, int)> picked) { picked(2026, 3, 6); };
    a.pickTime = [this](Gtk::Widget&, int, int, std::function<void(int, int)> picked) {
      const auto [h, m] = times.at(timeCalls++);
      picked(h, m);
    };
    panel = Gtk::make_managed<CalendarDetailsPanel>(std::move(a));
    panel->set_size_request(320, -1);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    elsewhere = Gtk::make_managed<Gtk::EventBox>();
    elsewhere->set_hexpand(true);
    row->pack_start(*elsewhere, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*panel, Gtk::PACK_SHRINK);
    window.add(*row);
  }
  ~DetailsWindow() { window.remove(); }

  void show(std::optional<models::Task> task, std::vector<models::Category> categories = {}) {
    DetailsInputs in;
    in.task = std::move(task);
    in.categories = std::move(categories);
    in.now = DateTime::local(2026, 3, 5, 12, 0);
    models::AppSession session;
    session.startTime = DateTime::local(2026, 3, 5, 9, 0);
    session.endTime = DateTime::local(2026, 3, 5, 10, 0);
    in.sessions = {session};
    panel->update(std::move(in));
    if (!window.get_mapped()) showAndWait(window);
    pump();
  }
  Gtk::Widget* shown(const std::string& name) {
    Gtk::Widget* w = findByName(window, name);
    return w && w->get_mapped() ? w : nullptr;
  }
  std::string text(const std::string& name) {
    auto* label = dynamic_cast<Gtk::Label*>(shown(name));
    return label ? std::string(label->get_text()) : "(none)";
  }
  // The entries of a drop-down: the items of the menu attached to its button.
  std::vector<Gtk::Widget*> items(const std::string& name) {
    std::vector<Gtk::Widget*> out;
    Gtk::Widget* button = shown(name);
    if (!button) return out;
    GList* menus = gtk_menu_get_for_attach_widget(button->gobj());
    if (!menus) return out;
    auto* menu = Glib::wrap(GTK_MENU(menus->data));
    for (Gtk::Widget* item : menu->get_children()) out.push_back(item);
    return out;
  }
  std::vector<std::string> entries(const std::string& name) {
    std::vector<std::string> out;
    for (Gtk::Widget* item : items(name)) {
      std::vector<std::string> texts;
      std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& w) {
        if (auto* l = dynamic_cast<Gtk::Label*>(&w)) texts.push_back(l->get_text());
        if (auto* c = dynamic_cast<Gtk::Container*>(&w))
          for (Gtk::Widget* child : c->get_children()) walk(*child);
      };
      walk(*item);
      out.push_back(texts.empty() ? "" : texts[0]);
    }
    return out;
  }
  std::string selected(const std::string& name) {
    std::vector<std::string> texts;
    std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& w) {
      if (auto* l = dynamic_cast<Gtk::Label*>(&w)) texts.push_back(l->get_text());
      if (auto* c = dynamic_cast<Gtk::Container*>(&w))
        for (Gtk::Widget* child : c->get_children()) walk(*child);
    };
    if (Gtk::Widget* w = shown(name)) walk(*w);
    return texts.empty() ? "(none)" : texts[0];
  }
  void choose(const std::string& name, int index) {
    const auto all = items(name);
    ASSERT_LT(static_cast<std::size_t>(index), all.size()) << name;
    auto* item = dynamic_cast<Gtk::MenuItem*>(all[index]);
    ASSERT_NE(item, nullptr) << name << index;
    item->activate();
  }

  ThemeStyle theme;
  Gtk::Window window;
  CalendarDetailsPanel* panel = nullptr;
  Gtk::EventBox* elsewhere = nullptr;
  std::vector<std::string> calls;
  std::vector<std::pair<int, int>> times;
  std::size_t timeCalls = 0;
};

models::Task task(const char* status, std::optional<DateTime> start, std::optional<DateTime> end) {
  return models::Task{.id = "t", .title = "Write", .status = status, .scheduledStart = start, .scheduledEnd = end};
}

TEST(CalendarDetailsPanel, EachKindOfTaskShowsItsControls) {
  const DateTime ten = kNine + std::chrono::hours(1);
  const struct {
    const char* what;
    std::optional<models::Task> task;
    bool schedule, plannedChoice, complete, unschedule;
    std::vector<std::string> statuses;
    std::string planned;
  } cases[] = {
      {"backlog without window", task("backlog", {}, {}), false, true, true, false, {"Backlog", "Completed"}, "0m"},
      {"stale backlog with window", task("backlog", kNine, ten), true, false, true, true, {"Backlog", "Completed", "Scheduled"}, "1h"},
      {"completed with window", task("completed", kNine, ten), true, false, false, true, {"Completed", "Backlog", "Scheduled"}, "1h"},
      {"scheduled 09:00-09:07:31", task("scheduled", kNine, kNine + std::chrono::seconds(451)), true, true, true, true,
       {"Scheduled", "Backlog", "Completed"}, "8m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DetailsWindow w;
    w.show(c.task);
    EXPECT_EQ(w.shown("task-details-datetime") != nullptr, c.schedule);
    EXPECT_EQ(w.shown("task-details-planned-dropdown") != nullptr, c.plannedChoice);
    EXPECT_EQ(c.plannedChoice ? w.selected("task-details-planned-dropdown") : w.text("task-details-planned-value"), c.planned);
    EXPECT_EQ(w.shown("task-details-complete-button") != nullptr, c.complete);
    EXPECT_EQ(w.shown("task-details-unschedule-button") != nullptr, c.unschedule);
    EXPECT_EQ(w.entries("task-details-status-dropdown"), c.statuses);
    if (c.plannedChoice && c.planned == "0m") EXPECT_EQ(w.entries("task-details-planned-dropdown").front(), "0m");
  }
  DetailsWindow empty;
  empty.show(std::nullopt);
  EXPECT_EQ(empty.shown("task-details-title"), nullptr);
  EXPECT_EQ(empty.shown("task-details-metrics-card"), nullptr);
  EXPECT_EQ(empty.shown("task-details-status-dropdown"), nullptr);
}

TEST(CalendarDetailsPanel, TheSameChoiceCallsOnlyForTheCategoryAndAnUnknownCategoryIsLastAndSelected) {
  DetailsWindow w;
  auto old = std::make_shared<const models::Category>(models::Category{.id = 9, .displayName = "Old"});
  models::Task t = task("scheduled", kNine, kNine + std::chrono::hours(1));
  t.category = old;
  w.show(t, {models::Category{.id = 1, .displayName = "Coding"}});
  EXPECT_EQ(w.entries("task-details-category-dropdown"), (std::vector<std::string>{"None", "Coding", "Old"}));
  EXPECT_EQ(w.selected("task-details-category-dropdown"), "Old");
  w.choose("task-details-category-dropdown", 2);
  w.choose("task-details-planned-dropdown", 3);  // 60 minutes, the selected one
  w.choose("task-details-status-dropdown", 0);   // scheduled, the current one
  w.choose("task-details-planned-dropdown", 1);  // 30 minutes
  w.choose("task-details-status-dropdown", 2);   // completed
  EXPECT_EQ(w.calls, (std::vector<std::string>{"category Old", "planned 30", "complete"}));
}

TEST(CalendarDetailsPanel, TheTitleSubmitsOnEnterAndOnAPressElsewhereAndNeverSavesBlanksOrTheSameTitle) {
  DetailsWindow w;
  w.show(task("scheduled", kNine, kNine + std::chrono::hours(1)));
  auto* title = dynamic_cast<Gtk::Entry*>(w.shown("task-details-title"));
  ASSERT_NE(title, nullptr);
  title->set_text("   ");
  title->activate();
  EXPECT_EQ(title->get_text(), "Write");
  title->set_text("  Write ");
  title->activate();
  EXPECT_TRUE(w.calls.empty());

  // A rename of the same task arriving later keeps what is typed; a press elsewhere submits it.
  title->grab_focus();
  title->set_text("Read");
  models::Task renamed = task("scheduled", kNine, kNine + std::chrono::hours(1));
  renamed.title = "Written elsewhere";
  w.show(renamed);
  EXPECT_EQ(title->get_text(), "Read");
  pumpUntil([&] { return title->has_focus(); });
  auto [x, y] = onScreen(*w.elsewhere, 50, 50);
  xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  pumpUntil([&] { return !w.calls.empty(); });
  EXPECT_EQ(w.calls, (std::vector<std::string>{"rename Read"}));
  EXPECT_FALSE(title->has_focus());
}

TEST(CalendarDetailsPanel, AnEditedEndNotAfterTheStartIsFifteenMinutesLater) {
  DetailsWindow w;
  w.show(task("scheduled", kNine, kNine + std::chrono::hours(1)));
  w.times = {{14, 0}, {13, 0}};
  w.panel->editSchedule();
  EXPECT_EQ(w.calls, (std::vector<std::string>{"reschedule 14:0-14:15"}));
}

TEST(CalendarDetailsPanel, AWindowOnAnotherDayHasNoTrackedTimeScoreOrSwitches) {
  DetailsWindow w;
  w.show(task("scheduled", kNine.addDays(1), kNine.addDays(1) + std::chrono::hours(1)));
  EXPECT_EQ(w.text("task-details-tracked"), "0m");
  EXPECT_EQ(w.text("task-details-focus-score"), "0");
  EXPECT_EQ(w.text("task-details-switches"), "0");
  w.show(task("scheduled", kNine, kNine + std::chrono::hours(1)));
  EXPECT_EQ(w.text("task-details-tracked"), "1h");
}

}  // namespace
}  // namespace tovra

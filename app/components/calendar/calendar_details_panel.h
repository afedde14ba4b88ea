// CalendarDetailsPanel: the calendar's right panel in day and week mode — one task's title as an
// editable field, its schedule (a tap edits date, start and end), status, category and planned length
// choices, tracked time, focus score and context switches of its window, and "Mark Complete" and "Move
// back to backlog". It reads and writes nothing: every change leaves through an action.
//
// The title is submitted on Enter and also by a press anywhere else in the window while the field has
// the keyboard focus. A new build replaces the field's text only for another task, so a rename or a
// sync pull of the same task never overwrites what is being typed.
//
// Widget names: "task-details-panel", "task-details-identity-card", "task-details-title",
// "task-details-datetime", "task-details-metrics-card", "task-details-status-dropdown",
// "task-details-category-dropdown", "task-details-planned-dropdown" (their menu entries
// "<name>-item-<i>"), "task-details-planned-value" (planned as text), "task-details-tracked",
// "task-details-focus-score", "task-details-switches", "task-details-complete-button",
// "task-details-unschedule-button".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glibmm/refptr.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/task.h"
#include "app/services/sessions/category_map.h"

namespace Gtk {
class GestureMultiPress;
}

namespace tovra {

struct DetailsInputs {
  std::optional<models::Task> task;
  std::vector<models::AppSession> sessions;
  std::vector<models::Category> categories;
  std::optional<CategoryMap> categoriesById;
  DateTime now;
};

struct DetailsActions {
  std::function<void(const models::Task&)> onComplete;
  std::function<void(const models::Task&)> onUnschedule;
  std::function<void(const models::Task&)> onReopen;
  std::function<void(const models::Task&, const std::string&)> onRename;
  std::function<void(const models::Task&, const DateTime&, const DateTime&)> onReschedule;
  std::function<void(const models::Task&, std::shared_ptr<const models::Category>)> onCategoryChanged;
  std::function<void(const models::Task&, std::int64_t)> onPlannedChanged;
  // The pickers: each calls back only when something was chosen.
  std::function<void(Gtk::Widget& anchor, const DateTime& initial, std::function<void(int y, int m, int d)>)> pickDate;
  std::function<void(Gtk::Widget& anchor, int hour, int minute, std::function<void(int h, int m)>)> pickTime;
};

class CalendarDetailsPanel : public Gtk::Box {
 public:
  explicit CalendarDetailsPanel(DetailsActions actions);
  ~CalendarDetailsPanel() override;

  void update(DetailsInputs inputs);
  // The editor: date, start time, end time; the task as it was when it started.
  void editSchedule();
  void submitTitle();

 private:
  void _rebuild();
  void _watchWindow();

  DetailsActions _actions;
  DetailsInputs _in;
  std::optional<std::string> _shownId;
  // Kept across builds, so that the title keeps the keyboard focus while the task is rebuilt.
  Gtk::Label _empty;
  Gtk::ScrolledWindow _scroller;
  Gtk::Box _column;
  Gtk::Box _identity;
  Gtk::Entry _title;
  Gtk::Box _scheduleSlot;
  Gtk::Box _rest;
  Glib::RefPtr<Gtk::GestureMultiPress> _windowPress;
  Gtk::Widget* _watched = nullptr;
  std::shared_ptr<bool> _alive;
};

}  // namespace tovra

#include "app/components/calendar/calendar_details_panel.h"

#include <utility>

#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "app/components/calendar/calendar_paint.h"
#include "app/components/component_style.h"
#include "app/core/time/date_format.h"
#include "app/i18n/locale_settings.h"
#include "app/services/calendar/calendar_text.h"
#include "app/services/calendar/task_details_rules.h"
#include "app/services/sessions/chart_data_helper.h"

namespace tovra {

namespace {

namespace rules = task_details;
using models::TaskStatus;

constexpr const char* kCss = R"css(
#task-details-panel { padding: 12px; }
.details-empty { color: @tovra_text_muted; font-size: 12px; }
.details-card { background-color: alpha(@tovra_divider, 0.25); border-radius: 10px; padding: 12px; margin-bottom: 12px; }
#task-details-title, #task-details-title:focus { font-size: 18px; font-weight: 700; border: none; box-shadow: none; background: none; padding: 0; }
.details-date { font-size: 12px; font-weight: 600; }
.details-time { font-size: 12px; color: @tovra_text_muted; }
.details-label { font-size: 12px; color: @tovra_text_muted; }
.details-pill { font-size: 12px; font-weight: 600; background-color: alpha(@tovra_divider, 0.5); border-radius: 8px; padding: 2px 8px; }
.details-choice { font-size: 12px; font-weight: 600; padding: 2px 8px; }
.details-row { margin: 4px 0; }
.details-action { margin-top: 6px; }
)css";

std::string statusLabel(TaskStatus status) {
  switch (status) {
    case TaskStatus::backlog:
      return t().calendar.status_backlog;
    case TaskStatus::scheduled:
      return t().calendar.status_scheduled;
    case TaskStatus::completed:
      return t().calendar.status_completed;
  }
  return {};
}

class Dot : public Gtk::DrawingArea {
 public:
  explicit Dot(std::uint32_t argb) : _argb(argb) { set_size_request(8, 8); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    calendar_paint::setColour(cr, calendar_paint::fromArgb(_argb));
    cr->arc(get_allocated_width() / 2.0, get_allocated_height() / 2.0, 4, 0, 6.2832);
    cr->fill();
    return true;
  }

 private:
  std::uint32_t _argb;
};

struct Choice {
  std::string label;
  std::optional<std::uint32_t> dot;
};

// A drop-down: a button showing the selected entry; a tap opens the entries as a menu and any entry,
// the selected one included, is reported.
Gtk::Button* choiceButton(const std::string& name, const std::vector<Choice>& choices, std::size_t selected,
                          std::function<void(std::size_t)> chosen) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->get_style_context()->add_class("details-choice");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (choices[selected].dot) row->pack_start(*Gtk::make_managed<Dot>(*choices[selected].dot), Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::make_managed<Gtk::Label>(choices[selected].label), Gtk::PACK_SHRINK);
  auto* arrow = Gtk::make_managed<Gtk::Image>();
  arrow->set_from_icon_name("pan-down-symbolic", Gtk::ICON_SIZE_MENU);
  row->pack_start(*arrow, Gtk::PACK_SHRINK);
  button->add(*row);
  auto* menu = Gtk::manage(new Gtk::Menu());
  menu->set_name(name + "-menu");
  for (std::size_t i = 0; i < choices.size(); ++i) {
    auto* item = Gtk::make_managed<Gtk::MenuItem>();
    item->set_name(name + "-item-" + std::to_string(i));
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    if (choices[i].dot) line->pack_start(*Gtk::make_managed<Dot>(*choices[i].dot), Gtk::PACK_SHRINK);
    line->pack_start(*Gtk::make_managed<Gtk::Label>(choices[i].label), Gtk::PACK_SHRINK);
    item->add(*line);
    item->signal_activate().connect([chosen, i] { chosen(i); });
    menu->append(*item);
  }
  menu->show_all();
  menu->attach_to_widget(*button);
  // The menu lives in a window of its own; it goes with its button.
  g_signal_connect(button->gobj(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer menu) {
                     gtk_widget_destroy(GTK_WIDGET(menu));
                   }),
                   menu->gobj());
  button->signal_clicked().connect([button, menu] {
    menu->popup_at_widget(button, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  });
  return button;
}

Gtk::Box* metaRow(const std::string& label, Gtk::Widget& value) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->get_style_context()->add_class("details-row");
  auto* text = Gtk::make_managed<Gtk::Label>(label);
  text->get_style_context()->add_class("details-label");
  text->set_xalign(0);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  value.set_valign(Gtk::ALIGN_CENTER);
  row->pack_end(value, Gtk::PACK_SHRINK);
  return row;
}

Gtk::Label* pill(const std::string& name, const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name);
  label->get_style_context()->add_class("details-pill");
  return label;
}

}  // namespace

CalendarDetailsPanel::CalendarDetailsPanel(DetailsActions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      _actions(std::move(actions)),
      _column(Gtk::ORIENTATION_VERTICAL, 0),
      _identity(Gtk::ORIENTATION_VERTICAL, 4),
      _scheduleSlot(Gtk::ORIENTATION_VERTICAL, 0),
      _rest(Gtk::ORIENTATION_VERTICAL, 0),
      _alive(std::make_shared<bool>(true)) {
  installComponentStyle("calendar-details-panel", kCss);
  set_name("task-details-panel");
  _empty.set_text(t().calendar.details_empty);
  _empty.get_style_context()->add_class("details-empty");
  _empty.set_line_wrap(true);
  _empty.set_max_width_chars(24);  // wraps inside the panel's width instead of widening it
  _empty.set_justify(Gtk::JUSTIFY_CENTER);
  _empty.set_valign(Gtk::ALIGN_CENTER);
  _empty.set_no_show_all(true);
  pack_start(_empty, Gtk::PACK_EXPAND_WIDGET);
  _scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroller.set_no_show_all(true);
  _identity.set_name("task-details-identity-card");
  _identity.get_style_context()->add_class("details-card");
  _title.set_name("task-details-title");
  _title.set_has_frame(false);
  _identity.pack_start(_title, Gtk::PACK_SHRINK);
  _identity.pack_start(_scheduleSlot, Gtk::PACK_SHRINK);
  _column.pack_start(_identity, Gtk::PACK_SHRINK);
  _column.pack_start(_rest, Gtk::PACK_SHRINK);
  _scroller.add(_column);
  _column.show_all();
  pack_start(_scroller, Gtk::PACK_EXPAND_WIDGET);
  _title.signal_activate().connect([this] { submitTitle(); });
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { _watchWindow(); });
}

CalendarDetailsPanel::~CalendarDetailsPanel() { *_alive = false; }

// A press anywhere in the window outside the focused title submits it; caught on the way down, before
// the widget under the pointer acts on it.
void CalendarDetailsPanel::_watchWindow() {
  Gtk::Widget* top = get_toplevel();
  if (!top || !top->get_is_toplevel() || top == _watched) return;
  _watched = top;
  _windowPress = Gtk::GestureMultiPress::create(*top);
  _windowPress->set_propagation_phase(Gtk::PHASE_CAPTURE);
  _windowPress->set_button(0);
  _windowPress->signal_pressed().connect([this, top](int, double x, double y) {
    if (!_title.has_focus() || !_in.task) return;
    int tx = 0, ty = 0;
    top->translate_coordinates(_title, static_cast<int>(x), static_cast<int>(y), tx, ty);
    if (tx >= 0 && ty >= 0 && tx < _title.get_allocated_width() && ty < _title.get_allocated_height()) return;
    if (auto* window = dynamic_cast<Gtk::Window*>(top)) window->unset_focus();
    submitTitle();
  });
}

void CalendarDetailsPanel::update(DetailsInputs inputs) {
  _in = std::move(inputs);
  if (_in.task) {
    if (rules::replacesFieldText(_shownId, *_in.task)) _title.set_text(_in.task->title);
    _shownId = _in.task->id.value_or("");
  }
  _rebuild();
}

void CalendarDetailsPanel::submitTitle() {
  if (!_in.task) return;
  const rules::TitleSubmit submit = rules::submitTitle(_title.get_text(), _in.task->title);
  switch (submit.action) {
    case rules::TitleSubmit::Action::restore:
      _title.set_text(submit.title);
      break;
    case rules::TitleSubmit::Action::nothing:
      break;
    case rules::TitleSubmit::Action::rename:
      if (_actions.onRename) _actions.onRename(*_in.task, submit.title);
      break;
  }
}

void CalendarDetailsPanel::editSchedule() {
  if (!_in.task || !rules::hasWindow(*_in.task) || !_actions.pickDate || !_actions.pickTime) return;
  const models::Task task = *_in.task;
  const DateTime start = task.scheduledStart->toLocal();
  const DateTime end = task.scheduledEnd->toLocal();
  std::weak_ptr<bool> alive = _alive;
  auto shown = [alive] {
    auto live = alive.lock();
    return live && *live;
  };
  _actions.pickDate(*this, start, [this, shown, task, start, end](int y, int mo, int d) {
    if (!shown()) return;
    _actions.pickTime(*this, start.hour(), start.minute(), [this, shown, task, end, y, mo, d](int sh, int sm) {
      if (!shown()) return;
      // Once the end is chosen the change goes out, even if the panel has gone meanwhile.
      auto reschedule = _actions.onReschedule;
      _actions.pickTime(*this, end.hour(), end.minute(), [reschedule, task, y, mo, d, sh, sm](int eh, int em) {
        auto [newStart, newEnd] = rules::editedWindow(y, mo, d, sh, sm, eh, em);
        if (reschedule) reschedule(task, newStart, newEnd);
      });
    });
  });
}

void CalendarDetailsPanel::_rebuild() {
  for (Gtk::Widget* child : _scheduleSlot.get_children()) gtk_widget_destroy(child->gobj());
  for (Gtk::Widget* child : _rest.get_children()) gtk_widget_destroy(child->gobj());
  _empty.set_visible(!_in.task);
  _scroller.set_visible(_in.task.has_value());
  if (!_in.task) return;

  const models::Task& task = *_in.task;
  const bool window = rules::hasWindow(task);
  const TaskStatus status = task.statusEnum();
  const CategoryMap* byId = _in.categoriesById ? &*_in.categoriesById : nullptr;
  Gtk::Box* column = &_rest;

  if (window) {
    auto* schedule = Gtk::make_managed<Gtk::EventBox>();
    schedule->set_name("task-details-datetime");
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* date = Gtk::make_managed<Gtk::Label>(DateFormat("EEEE, d MMMM yyyy").format(task.scheduledStart->toLocal()));
    date->get_style_context()->add_class("details-date");
    date->set_xalign(0);
    const DateFormat jm("jm");
    auto* times = Gtk::make_managed<Gtk::Label>(jm.format(task.scheduledStart->toLocal()) + " \u2013 " +
                                                jm.format(task.scheduledEnd->toLocal()));
    times->get_style_context()->add_class("details-time");
    times->set_xalign(0);
    lines->pack_start(*date, Gtk::PACK_SHRINK);
    lines->pack_start(*times, Gtk::PACK_SHRINK);
    schedule->add(*lines);
    schedule->signal_button_release_event().connect([this](GdkEventButton* event) {
      if (event->button != 1) return false;
      editSchedule();
      return true;
    });
    _scheduleSlot.pack_start(*schedule, Gtk::PACK_SHRINK);
    _scheduleSlot.show_all();
  }

  auto* metrics = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  metrics->set_name("task-details-metrics-card");
  metrics->get_style_context()->add_class("details-card");

  // Status.
  const std::vector<TaskStatus> statuses = rules::statusChoices(status, window);
  std::vector<Choice> statusChoices;
  for (TaskStatus s : statuses) statusChoices.push_back({statusLabel(s), std::nullopt});
  metrics->pack_start(*metaRow(t().calendar.status_label,
                               *choiceButton("task-details-status-dropdown", statusChoices, 0,
                                             [this, task, statuses, status](std::size_t i) {
                                               const TaskStatus chosen = statuses[i];
                                               if (chosen == status) return;
                                               auto& a = _actions;
                                               if (chosen == TaskStatus::completed && a.onComplete) a.onComplete(task);
                                               if (chosen == TaskStatus::scheduled && a.onReopen) a.onReopen(task);
                                               if (chosen == TaskStatus::backlog && a.onUnschedule) a.onUnschedule(task);
                                             })),
                      Gtk::PACK_SHRINK);

  // Category.
  const auto shown = rules::shownCategory(task, byId);
  const auto categories = rules::categoryChoices(_in.categories, shown);
  std::vector<Choice> categoryChoices;
  std::size_t selectedCategory = 0;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    if (!categories[i]) {
      categoryChoices.push_back({t().calendar.category_none, std::nullopt});
      continue;
    }
    categoryChoices.push_back({categories[i]->displayName, ChartDataHelper::getGroupColor(categories[i].get())});
    if (shown && categories[i]->id == shown->id && selectedCategory == 0) selectedCategory = i;
  }
  metrics->pack_start(*metaRow(t().calendar.category_label,
                               *choiceButton("task-details-category-dropdown", categoryChoices, selectedCategory,
                                             [this, task, categories](std::size_t i) {
                                               if (_actions.onCategoryChanged) _actions.onCategoryChanged(task, categories[i]);
                                             })),
                      Gtk::PACK_SHRINK);

  // Planned.
  const std::int64_t planned = rules::plannedSeconds(task);
  if (rules::plannedEditable(task)) {
    const std::vector<std::int64_t> minutes = rules::plannedChoices(planned);
    const std::int64_t current = rules::plannedMinutes(planned);
    std::vector<Choice> plannedChoices;
    std::size_t selected = 0;
    for (std::size_t i = 0; i < minutes.size(); ++i) {
      plannedChoices.push_back({calendar_text::formatDuration(minutes[i] * 60), std::nullopt});
      if (minutes[i] == current) selected = i;
    }
    metrics->pack_start(*metaRow(t().calendar.planned_label,
                                 *choiceButton("task-details-planned-dropdown", plannedChoices, selected,
                                               [this, task, minutes, current](std::size_t i) {
                                                 if (minutes[i] != current && _actions.onPlannedChanged)
                                                   _actions.onPlannedChanged(task, minutes[i]);
                                               })),
                        Gtk::PACK_SHRINK);
  } else {
    metrics->pack_start(
        *metaRow(t().calendar.planned_label, *pill("task-details-planned-value", calendar_text::formatDuration(planned))),
        Gtk::PACK_SHRINK);
  }

  const rules::Figures figures = rules::figures(task, _in.sessions, byId, _in.now);
  metrics->pack_start(*metaRow(t().calendar.tracked_label,
                               *pill("task-details-tracked", calendar_text::formatDuration(figures.trackedSeconds))),
                      Gtk::PACK_SHRINK);
  metrics->pack_start(
      *metaRow(t().calendar.focus_score_label, *pill("task-details-focus-score", std::to_string(figures.focusScore))),
      Gtk::PACK_SHRINK);
  metrics->pack_start(*metaRow(t().calendar.switches_label, *pill("task-details-switches", std::to_string(figures.switches))),
                      Gtk::PACK_SHRINK);
  column->pack_start(*metrics, Gtk::PACK_SHRINK);

  auto action = [&](const char* name, const std::string& label, const char* icon, bool filled,
                    std::function<void(const models::Task&)> call) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(name);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    row->set_halign(Gtk::ALIGN_CENTER);
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    row->pack_start(*image, Gtk::PACK_SHRINK);
    row->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
    button->add(*row);
    button->get_style_context()->add_class(filled ? "filled" : "outlined");
    button->get_style_context()->add_class("details-action");
    button->signal_clicked().connect([call, task] {
      if (call) call(task);
    });
    column->pack_start(*button, Gtk::PACK_SHRINK);
  };
  if (status != TaskStatus::completed)
    action("task-details-complete-button", t().calendar.complete_button, "object-select-symbolic", true, _actions.onComplete);
  if (task.scheduledStart)
    action("task-details-unschedule-button", t().calendar.unschedule_tooltip, "edit-undo-symbolic", false,
           _actions.onUnschedule);
  _rest.show_all();
}

}  // namespace tovra

#include "app/components/calendar/calendar_side_panel.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "app/components/calendar/task_chip.h"
#include "app/components/component_style.h"
#include "app/components/loading_spinner.h"
#include "app/core/log/error_text.h"
#include "app/core/time/date_format.h"
#include "app/i18n/locale_settings.h"
#include "app/services/calendar/backlog_panel_rules.h"
#include "app/services/calendar/calendar_dates.h"
#include "app/services/calendar/month_grid_layout.h"
#include "app/services/integrations/integration_catalogue.h"

namespace tovra {

namespace {

using backlog_panel::ListKind;

constexpr const char* kCss = R"css(
#calendar-side-panel-content { padding: 12px 4px 0 4px; }
.calendar-pill { background-color: alpha(@tovra_divider, 0.5); border-radius: 18px; padding: 2px; margin: 0 8px; }
.calendar-pill button { border-radius: 16px; border: none; background: none; box-shadow: none; font-size: 12px; font-weight: 600; padding: 4px 0; color: @tovra_text; }
.calendar-pill button:checked { background-color: @tovra_primary; color: @tovra_on_primary; }
#backlog-source-dropdown { margin: 8px 8px 0 8px; font-size: 12px; font-weight: 600; }
#calendar-add-task-field { margin: 8px 8px 0 8px; }
.calendar-import-button { font-size: 12px; padding: 2px 6px; margin: 2px 4px 0 4px; }
.calendar-list-empty { color: @tovra_text_muted; font-size: 12px; }
.calendar-drag-feedback { background-color: @tovra_surface; border-radius: 6px; box-shadow: 0 3px 8px alpha(black, 0.3); }
.mini-month-title { font-size: 12px; font-weight: 600; }
.mini-month-initial { font-size: 9px; color: @tovra_text_muted; }
.mini-day { font-size: 10px; min-width: 24px; min-height: 24px; padding: 0; border-radius: 12px; border: none; background: none; box-shadow: none; }
.mini-day.today { background-color: alpha(@tovra_primary, 0.2); }
.mini-day.selected { background-color: @tovra_primary; color: @tovra_on_primary; }
.mini-chevron { padding: 0 4px; min-height: 20px; min-width: 20px; }
)css";

const char* importIcon(const std::string& source) {
  const IntegrationRow* row = integrationRow(source);
  return row && !row->importIcon.empty() ? row->importIcon.data() : "view-list-symbolic";
}

std::string importLabel(const std::string& source) {
  std::optional<TranslationValue> label = t()["calendar.import_from_" + source + "_button"];
  return label ? label->text() : source;
}

Gtk::Widget* findChild(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name) return &root;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root))
    for (Gtk::Widget* child : container->get_children())
      if (Gtk::Widget* found = findChild(*child, name)) return found;
  return nullptr;
}

}  // namespace

CalendarSidePanel::CalendarSidePanel(SidePanelActions actions, CalendarDragController& drag)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), _actions(std::move(actions)), _drag(drag), _imports(Gtk::ORIENTATION_VERTICAL, 0) {
  installComponentStyle("calendar-side-panel", kCss);
  set_name("calendar-side-panel-content");

  auto* pill = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  pill->set_homogeneous(true);
  pill->get_style_context()->add_class("calendar-pill");
  _backlogSegment.set_label(t().calendar.backlog_title);
  _backlogSegment.set_name("calendar-backlog-segment");
  _doneSegment.set_label(t().calendar.done_title);
  _doneSegment.set_name("calendar-done-segment");
  for (auto [button, done] : {std::pair{&_backlogSegment, false}, std::pair{&_doneSegment, true}}) {
    pill->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
    // A tap reports the segment even when it is the chosen one; the look follows the inputs.
    button->signal_clicked().connect([this, done = done] {
      if (!_updating && _actions.onShowCompletedChanged) _actions.onShowCompletedChanged(done);
    });
    button->signal_toggled().connect([this, button = button, done = done] {
      if (_updating) return;
      _updating = true;
      button->set_active(_in.showCompleted == done);
      _updating = false;
    });
  }
  pack_start(*pill, Gtk::PACK_SHRINK);

  _sources.set_name("backlog-source-dropdown");
  _sources.set_no_show_all(true);
  _sources.signal_changed().connect([this] {
    if (_updating) return;
    const std::string id = _sources.get_active_id();
    if (!id.empty() && _actions.onSourceChanged) _actions.onSourceChanged(id);
  });
  pack_start(_sources, Gtk::PACK_SHRINK);

  _entry.set_name("calendar-add-task-field");
  _entry.set_placeholder_text(t().calendar.add_task_hint);
  _entry.set_icon_from_icon_name("list-add-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  _entry.set_no_show_all(true);
  _entry.signal_changed().connect([this] {
    if (!_updating && _actions.onTitleChanged) _actions.onTitleChanged(_entry.get_text());
  });
  _entry.signal_activate().connect([this] {
    if (_actions.onSubmitTitle) _actions.onSubmitTitle(_entry.get_text());
  });
  pack_start(_entry, Gtk::PACK_SHRINK);

  for (const std::string& source : backlog_panel::importSources()) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name("import-from-" + source + "-button");
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("calendar-import-button");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(importIcon(source), Gtk::ICON_SIZE_MENU);
    icon->set_pixel_size(14);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(importLabel(source));
    label->set_xalign(0);
    row->pack_start(*label, Gtk::PACK_SHRINK);
    button->add(*row);
    row->show_all();
    button->set_no_show_all(true);  // shown by the connected sources only
    button->signal_clicked().connect([this, source] {
      if (_actions.onImport) _actions.onImport(source);
    });
    _imports.pack_start(*button, Gtk::PACK_SHRINK);
  }
  pack_start(_imports, Gtk::PACK_SHRINK);

  _listArea = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  _listArea->set_margin_top(8);
  pack_start(*_listArea, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
  _month = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  _month->set_name("calendar-mini-month");
  _month->property_margin() = 8;
  pack_start(*_month, Gtk::PACK_SHRINK);
  show_all();

  DropTarget target;
  target.widget = this;
  target.accepts = [](const models::Task& task) { return task.statusEnum() != models::TaskStatus::backlog; };
  target.drop = [this](const models::Task& task, double, double) {
    if (_actions.onUnschedule) _actions.onUnschedule(task);
  };
  _target = _drag.addTarget(std::move(target));
}

CalendarSidePanel::~CalendarSidePanel() {
  _dropRows();
  _drag.removeTarget(_target);
}

void CalendarSidePanel::update(SidePanelInputs inputs) {
  _in = std::move(inputs);
  const backlog_panel::Parts parts = backlog_panel::partsFor(_in.showCompleted, _in.source, _in.connectedSources);
  _updating = true;
  _backlogSegment.set_active(!_in.showCompleted);
  _doneSegment.set_active(_in.showCompleted);

  _sources.remove_all();
  _sources.append(backlog_panel::kOwnSource, t().calendar.backlog_source_tovra);
  for (const auto& id : _in.connectedSources) _sources.append(id, backlog_panel::sourceName(id));
  _sources.set_active_id(_in.source);
  _sources.set_visible(parts.sourceMenu);

  if (_entry.get_text() != _in.title) _entry.set_text(_in.title);
  _entry.set_visible(parts.quickAdd);
  _updating = false;

  for (Gtk::Widget* button : _imports.get_children()) {
    const std::string name = button->get_name();
    bool connected = false;
    for (const auto& id : _in.connectedSources)
      if (name == "import-from-" + id + "-button") connected = true;
    button->set_visible(connected);
  }
  _imports.set_visible(true);
  if (_rowDragged)
    _listAfterDrag = true;
  else
    _rebuildList();
  _rebuildMonth();
}

Gtk::Widget* CalendarSidePanel::_row(const models::Task& task, bool draggable, int copies) {
  const std::string id = task.id.value_or("");
  TaskChipInputs chip{.task = task,
                      .isCompleted = !draggable,
                      .isFocused = _in.selectedTaskId && *_in.selectedTaskId == id,
                      .copyCount = draggable ? copies : 0};
  auto* row = Gtk::make_managed<Gtk::EventBox>();
  row->set_name("backlog-task-" + id);
  row->add(*Gtk::make_managed<TaskChip>(chip));
  row->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  row->signal_button_release_event().connect([this, task](GdkEventButton* event) {
    if (event->button != 1 || _drag.active()) return false;
    if (_actions.onTaskTap) _actions.onTaskTap(task);
    return true;
  });
  if (draggable) {
    _drag.attach(*row, [this, task, chip, id]() -> std::optional<DragOffer> {
      DragOffer offer;
      offer.task = task;
      offer.anchor = DragOffer::Anchor::pointer;
      offer.feedback = [chip] {
        auto* frame = new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0);
        frame->set_name("calendar-drag-feedback");
        frame->get_style_context()->add_class("calendar-drag-feedback");
        frame->set_size_request(240, -1);
        frame->pack_start(*Gtk::make_managed<TaskChip>(chip), Gtk::PACK_SHRINK);
        return frame;
      };
      auto fade = [this, id](double opacity) {
        if (Gtk::Widget* left = findChild(*_listArea, "backlog-task-" + id)) left->set_opacity(opacity);
      };
      offer.started = [this, fade] {
        _rowDragged = true;
        fade(0.4);
      };
      offer.ended = [this, fade] {
        _rowDragged = false;
        fade(1.0);
        if (_listAfterDrag) _rebuildList();
      };
      return offer;
    });
  }
  return row;
}

void CalendarSidePanel::_rebuildList() {
  _listAfterDrag = false;
  const backlog_panel::Parts parts = backlog_panel::partsFor(_in.showCompleted, _in.source, _in.connectedSources);
  AsyncValue<std::vector<models::Task>> value;
  std::string empty;
  switch (parts.list) {
    case ListKind::completed:
      value = _in.completed;
      empty = t().calendar.no_completed_tasks;
      break;
    case ListKind::backlog:
      value = _in.backlog;
      empty = t().calendar.no_backlog_tasks;
      break;
    case ListKind::source:
      value = _in.sourceTasks.value_or(AsyncValue<std::vector<models::Task>>::data({}));
      empty = t().calendar.no_source_tasks;
      break;
  }
  std::string shown = std::to_string(static_cast<int>(parts.list)) + "|" + std::to_string(value.hasValue()) +
                      std::to_string(value.hasError()) + "|" + _in.selectedTaskId.value_or("") + "\n";
  if (value.hasError()) shown += errorText(value.error());
  if (value.hasValue())
    for (const auto& task : *value.valueOrNull()) {
      auto copies = _in.copyCounts.find(task.id.value_or(""));
      // Everything a row shows or carries into a drop.
      shown += task.id.value_or("") + "\t" + task.title + "\t" + task.status + "\t" +
               std::to_string(copies == _in.copyCounts.end() ? 0 : copies->second) + "\t" +
               std::to_string(task.estimatedDurationMinutes.value_or(-1)) + "\t" +
               std::to_string(task.scheduledStart ? task.scheduledStart->microsecondsSinceEpoch() : 0) + "\t" +
               std::to_string(task.scheduledEnd ? task.scheduledEnd->microsecondsSinceEpoch() : 0) + "\t" +
               std::to_string(task.category && task.category->id ? *task.category->id : -1) + "\n";
    }
  if (shown == _listShown && !_listArea->get_children().empty()) return;
  _listShown = std::move(shown);
  _dropRows();
  for (Gtk::Widget* child : _listArea->get_children()) gtk_widget_destroy(child->gobj());

  auto centred = [this](Gtk::Widget* widget) {
    widget->set_valign(Gtk::ALIGN_CENTER);
    widget->set_halign(Gtk::ALIGN_CENTER);
    _listArea->pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
  };
  if (value.hasError()) {
    auto* label = Gtk::make_managed<Gtk::Label>("Error: " + errorText(value.error()));
    label->set_line_wrap(true);
    label->set_max_width_chars(24);
    centred(label);
  } else if (!value.hasValue()) {
    centred(Gtk::make_managed<LoadingSpinner>());
  } else if (value.valueOrNull()->empty()) {
    auto* label = Gtk::make_managed<Gtk::Label>(empty);
    label->get_style_context()->add_class("calendar-list-empty");
    label->set_line_wrap(true);
    label->set_max_width_chars(24);
    label->set_justify(Gtk::JUSTIFY_CENTER);
    centred(label);
  } else {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    list->set_name("calendar-backlog-list");
    // A list of years of done tasks is built as it is scrolled to, a page's worth ahead.
    _rows = {.list = list, .tasks = value.sharedValue(), .draggable = parts.draggableRows};
    _appendRows(kFirstRows);
    Gtk::Adjustment* adjustment = scroller->get_vadjustment().get();  // the scroller's, gone with it
    auto nearTheEnd = [this, adjustment] {
      const double below = adjustment->get_upper() - adjustment->get_value() - adjustment->get_page_size();
      if (below < adjustment->get_page_size() && _appendRows(kMoreRows)) _rows.list->show_all();
    };
    _rows.scrolled = adjustment->signal_value_changed().connect(nearTheEnd);
    // Rows that do not fill the scroller give it nothing to scroll: a new size or height asks again.
    _rows.resized = adjustment->signal_changed().connect(nearTheEnd);
    scroller->add(*list);
    _listArea->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  }
  _listArea->show_all();
}

void CalendarSidePanel::_dropRows() {
  _rows.scrolled.disconnect();
  _rows.resized.disconnect();
  _rows = {};
}

bool CalendarSidePanel::_appendRows(std::size_t count) {
  if (!_rows.tasks) return false;
  const std::size_t end = std::min(_rows.tasks->size(), _rows.built + count);
  if (_rows.built == end) return false;
  for (; _rows.built < end; ++_rows.built) {
    const models::Task& task = (*_rows.tasks)[_rows.built];
    auto copies = _in.copyCounts.find(task.id.value_or(""));
    _rows.list->pack_start(*_row(task, _rows.draggable, copies == _in.copyCounts.end() ? 0 : copies->second),
                           Gtk::PACK_SHRINK);
  }
  return true;
}

void CalendarSidePanel::_rebuildMonth() {
  for (Gtk::Widget* child : _month->get_children()) gtk_widget_destroy(child->gobj());
  const DateTime day = _in.selectedDay.toLocal();
  const CivilFields m = day.fields();

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  auto chevron = [this](const char* icon, const char* name, DateTime target) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(name);
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("mini-chevron");
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_MENU);
    image->set_pixel_size(16);
    button->add(*image);
    button->signal_clicked().connect([this, target] {
      if (_actions.onSelectDay) _actions.onSelectDay(target);
    });
    return button;
  };
  header->pack_start(*chevron("go-previous-symbolic", "calendar-mini-month-previous", backlog_panel::previousMonthStart(day)),
                     Gtk::PACK_SHRINK);
  auto* title = Gtk::make_managed<Gtk::Label>(DateFormat("MMMM yyyy").format(day));
  title->get_style_context()->add_class("mini-month-title");
  header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  header->pack_start(*chevron("go-next-symbolic", "calendar-mini-month-next", backlog_panel::followingMonthStart(day)),
                     Gtk::PACK_SHRINK);
  _month->pack_start(*header, Gtk::PACK_SHRINK);

  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_column_homogeneous(true);
  grid->set_row_spacing(2);
  int col = 0;
  for (const char* letter : {"S", "M", "T", "W", "T", "F", "S"}) {
    auto* label = Gtk::make_managed<Gtk::Label>(letter);
    label->get_style_context()->add_class("mini-month-initial");
    grid->attach(*label, col++, 0);
  }
  const int lead = month_grid::leadingBlanks(m.year, m.month);
  const int days = civil::daysInMonth(m.year, m.month);
  const CivilFields today = _in.now.toLocal().fields();
  for (int d = 1; d <= days; ++d) {
    const int k = lead + d - 1;
    auto* button = Gtk::make_managed<Gtk::Button>(std::to_string(d));
    button->set_name("calendar-mini-day-" + std::to_string(d));
    button->get_style_context()->add_class("mini-day");
    button->set_halign(Gtk::ALIGN_CENTER);
    if (d == m.day)
      button->get_style_context()->add_class("selected");
    else if (today.year == m.year && today.month == m.month && today.day == d)
      button->get_style_context()->add_class("today");
    const DateTime date = DateTime::local(m.year, m.month, d);
    button->signal_clicked().connect([this, date] {
      if (_actions.onSelectDay) _actions.onSelectDay(date);
    });
    grid->attach(*button, k % 7, 1 + k / 7);
  }
  _month->pack_start(*grid, Gtk::PACK_SHRINK);
  _month->show_all();
}

}  // namespace tovra

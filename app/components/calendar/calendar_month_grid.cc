#include "app/components/calendar/calendar_month_grid.h"

#include <string>
#include <utility>

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "app/components/calendar/calendar_drag_controller.h"
#include "app/components/calendar/calendar_paint.h"
#include "app/components/component_style.h"
#include "app/i18n/locale_settings.h"
#include "app/services/calendar/month_grid_layout.h"
#include "app/services/sessions/chart_data_helper.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
.month-weekday { font-size: 10px; color: @tovra_text_muted; padding: 6px 0; }
.month-cell { border-top: 1px solid alpha(@tovra_divider, 0.6); border-left: 1px solid alpha(@tovra_divider, 0.6); }
.month-day:hover { background-color: alpha(@tovra_primary, 0.04); }
.month-day.drop-hover { background-color: alpha(@tovra_primary, 0.15); }
.month-day-number { font-size: 11px; font-weight: 600; min-width: 20px; min-height: 20px; border-radius: 10px; }
.month-day-number.today { background-color: @tovra_primary; color: @tovra_on_primary; }
.month-pill { color: white; font-size: 9px; border-radius: 2px; padding: 0 3px; }
.month-more { color: @tovra_text_muted; font-size: 9px; }
)css";

}  // namespace

CalendarMonthGrid::CalendarMonthGrid(MonthGridActions actions, CalendarDragController* drag)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), _actions(std::move(actions)), _drag(drag) {
  installComponentStyle("calendar-month-grid", kCss);
  set_name("calendar-month-grid");
  auto* initials = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  initials->set_homogeneous(true);
  for (const char* letter : {"S", "M", "T", "W", "T", "F", "S"}) {
    auto* label = Gtk::make_managed<Gtk::Label>(letter);
    label->get_style_context()->add_class("month-weekday");
    initials->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  }
  pack_start(*initials, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
  _weeks.set_row_homogeneous(true);
  _weeks.set_column_homogeneous(true);
  pack_start(_weeks, Gtk::PACK_EXPAND_WIDGET);
  if (_drag) {
    DropTarget target;
    target.widget = &_weeks;
    target.hover = [this](const models::Task&, double x, double y) {
      const auto* cell = _cellAt(x, y);
      _tint(cell ? cell->first : nullptr);
    };
    target.leave = [this] { _tint(nullptr); };
    target.drop = [this](const models::Task& task, double x, double y) {
      if (const auto* cell = _cellAt(x, y)) dropOnDay(task, cell->second);
    };
    _target = _drag->addTarget(std::move(target));
  }
}

CalendarMonthGrid::~CalendarMonthGrid() {
  if (_drag) _drag->removeTarget(_target);
}

const std::pair<Gtk::Widget*, DateTime>* CalendarMonthGrid::_cellAt(double x, double y) const {
  for (const auto& cell : _cells) {
    const Gtk::Allocation a = cell.first->get_allocation();
    int cx = 0, cy = 0;
    const_cast<Gtk::Grid&>(_weeks).translate_coordinates(*cell.first, static_cast<int>(x), static_cast<int>(y), cx, cy);
    if (cx >= 0 && cy >= 0 && cx < a.get_width() && cy < a.get_height()) return &cell;
  }
  return nullptr;
}

void CalendarMonthGrid::_tint(Gtk::Widget* under) {
  _hovered.reset();
  for (const auto& cell : _cells)
    if (cell.first == under) _hovered = cell.second;
  for (const auto& cell : _cells) {
    auto style = cell.first->get_style_context();
    if (cell.first == under)
      style->add_class("drop-hover");
    else
      style->remove_class("drop-hover");
  }
}

void CalendarMonthGrid::update(const DateTime& now, const DateTime& month, const std::vector<models::Task>& tasks) {
  for (Gtk::Widget* child : _weeks.get_children()) gtk_widget_destroy(child->gobj());
  _cells.clear();
  const CivilFields m = month.toLocal().fields();
  const CivilFields today = now.toLocal().fields();
  const int lead = month_grid::leadingBlanks(m.year, m.month);
  const int days = civil::daysInMonth(m.year, m.month);
  const int cells = month_grid::rowCount(m.year, m.month) * 7;
  const auto byDay = month_grid::tasksByDay(tasks, m.year, m.month);

  for (int k = 0; k < cells; ++k) {
    const int d = k - lead + 1;
    auto* cell = Gtk::make_managed<Gtk::EventBox>();
    cell->get_style_context()->add_class("month-cell");
    cell->set_hexpand(true);
    cell->set_vexpand(true);
    _weeks.attach(*cell, k % 7, k / 7);
    if (d < 1 || d > days) continue;

    const DateTime date = DateTime::local(m.year, m.month, d);
    cell->set_name("month-day-" + std::to_string(d));
    _cells.emplace_back(cell, date);
    cell->get_style_context()->add_class("month-day");
    cell->signal_button_release_event().connect([this, date](GdkEventButton* event) {
      if (event->button != 1) return false;
      if (_actions.onDayTap) _actions.onDayTap(date);
      return true;
    });
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 1);
    column->property_margin() = 3;  // an event box draws no CSS padding
    auto* number = Gtk::make_managed<Gtk::Label>(std::to_string(d));
    number->get_style_context()->add_class("month-day-number");
    number->set_halign(Gtk::ALIGN_CENTER);
    if (today.year == m.year && today.month == m.month && today.day == d) number->get_style_context()->add_class("today");
    column->pack_start(*number, Gtk::PACK_SHRINK);
    if (auto found = byDay.find(d); found != byDay.end()) {
      for (const auto& task : found->second.pills) {
        auto* pill = Gtk::make_managed<Gtk::Label>(task.title);
        pill->get_style_context()->add_class("month-pill");
        pill->set_ellipsize(Pango::ELLIPSIZE_END);
        pill->set_xalign(0);
        pill->set_width_chars(1);
        calendar_paint::setWidgetCss(*pill, ".month-pill { background-color: " +
                                                calendar_paint::cssRgba(ChartDataHelper::getGroupColor(task.category.get()), 0.85) +
                                                "; }");
        column->pack_start(*pill, Gtk::PACK_SHRINK);
      }
      if (found->second.more > 0) {
        auto* more = Gtk::make_managed<Gtk::Label>(t().calendar.more_count({.count = found->second.more}));
        more->get_style_context()->add_class("month-more");
        more->set_xalign(0);
        column->pack_start(*more, Gtk::PACK_SHRINK);
      }
    }
    cell->add(*column);
  }
  _weeks.show_all();
  for (const auto& cell : _cells)
    if (_hovered && cell.second.microsecondsSinceEpoch() == _hovered->microsecondsSinceEpoch())
      cell.first->get_style_context()->add_class("drop-hover");
}

void CalendarMonthGrid::dropOnDay(const models::Task& task, const DateTime& day) {
  if (_actions.onDropOnDay) _actions.onDropOnDay(task, day);
}

}  // namespace tovra

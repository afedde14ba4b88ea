#include "app/components/calendar/calendar_year_grid.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include "app/components/calendar/calendar_paint.h"
#include "app/components/component_style.h"
#include "app/core/time/date_format.h"
#include "app/services/calendar/month_grid_layout.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
#calendar-year-grid { padding: 12px; }
.year-month { padding: 6px; }
.year-month-name { font-size: 12px; font-weight: bold; }
.year-month-name.current { color: @tovra_primary; }
)css";

// One day's square: its heat, today's outline, its number.
class YearDay : public Gtk::DrawingArea {
 public:
  YearDay(int day, std::optional<double> heat, bool today, std::function<void()> onTap)
      : _day(day), _heat(heat), _today(today), _onTap(std::move(onTap)) {
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    const double side = std::max(0.0, std::min(w, h) - 1);
    const double x = (w - side) / 2, y = (h - side) / 2;
    const Gdk::RGBA primary = calendar_paint::themeColour(*this, "tovra_primary");
    if (_heat) {
      calendar_paint::roundedRect(cr, x, y, side, side, 2);
      calendar_paint::setColour(cr, primary, *_heat);
      cr->fill();
    }
    if (_today) {
      calendar_paint::roundedRect(cr, x + 0.5, y + 0.5, side - 1, side - 1, 2);
      calendar_paint::setColour(cr, primary);
      cr->set_line_width(1);
      cr->stroke();
    }
    const std::string number = std::to_string(_day);
    const calendar_paint::TextStyle style{.sizePt = 8};
    const double textWidth = calendar_paint::lineWidth(*this, number, style);
    calendar_paint::drawLine(cr, *this, number, x + (side - textWidth) / 2, y + side / 2 - 6, side, style,
                             calendar_paint::themeColour(*this, "tovra_text"));
    return true;
  }
  bool on_button_press_event(GdkEventButton* event) override { return event->button == 1; }
  bool on_button_release_event(GdkEventButton* event) override {
    if (event->button != 1) return false;
    auto tap = _onTap;
    if (tap) tap();
    return true;
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = 12; }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override { minimum = natural = 12; }

 private:
  int _day;
  std::optional<double> _heat;
  bool _today;
  std::function<void()> _onTap;
};

}  // namespace

CalendarYearGrid::CalendarYearGrid(std::function<void(const DateTime&)> onDayTap) : _onDayTap(std::move(onDayTap)) {
  installComponentStyle("calendar-year-grid", kCss);
  set_name("calendar-year-grid");
  set_row_homogeneous(true);
  set_column_homogeneous(true);
}

void CalendarYearGrid::update(const DateTime& now, int year, const YearActivity& activity) {
  for (Gtk::Widget* child : get_children()) gtk_widget_destroy(child->gobj());
  std::map<std::tuple<int, int>, std::int64_t> byDay;  // (month, day) → seconds
  std::int64_t maxSeconds = 0;
  for (const auto& [day, seconds] : activity) {
    const CivilFields f = day.toLocal().fields();
    if (f.year != year) continue;
    byDay[{f.month, f.day}] += seconds;
  }
  for (const auto& [key, seconds] : byDay) maxSeconds = std::max(maxSeconds, seconds);
  const CivilFields today = now.toLocal().fields();

  for (int month = 1; month <= 12; ++month) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    box->set_name("year-month-" + std::to_string(month));
    box->get_style_context()->add_class("year-month");
    auto* name = Gtk::make_managed<Gtk::Label>(DateFormat("MMM").format(DateTime::local(year, month, 1)));
    name->get_style_context()->add_class("year-month-name");
    if (today.year == year && today.month == month) name->get_style_context()->add_class("current");
    name->set_xalign(0);
    box->pack_start(*name, Gtk::PACK_SHRINK);

    auto* days = Gtk::make_managed<Gtk::Grid>();
    days->set_row_homogeneous(true);
    days->set_column_homogeneous(true);
    const int lead = month_grid::leadingBlanks(year, month);
    const int count = civil::daysInMonth(year, month);
    for (int d = 1; d <= count; ++d) {
      const int k = lead + d - 1;
      const auto found = byDay.find({month, d});
      const auto heat = month_grid::heatAlpha(found == byDay.end() ? 0 : found->second, maxSeconds);
      const bool isToday = today.year == year && today.month == month && today.day == d;
      const DateTime date = DateTime::local(year, month, d);
      auto* cell = Gtk::make_managed<YearDay>(d, heat, isToday, [this, date] {
        if (_onDayTap) _onDayTap(date);
      });
      cell->set_name("year-day-" + std::to_string(month) + "-" + std::to_string(d));
      cell->set_hexpand(true);
      cell->set_vexpand(true);
      days->attach(*cell, k % 7, k / 7);
    }
    box->pack_start(*days, Gtk::PACK_EXPAND_WIDGET);
    attach(*box, (month - 1) % 4, (month - 1) / 4);
  }
  show_all();
}

}  // namespace tovra

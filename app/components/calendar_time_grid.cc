#include "app/components/calendar_time_grid.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "app/components/calendar_paint.h"
#include "app/components/component_style.h"
#include "app/core/time/date_format.h"
#include "app/i18n/locale_settings.h"
#include "app/services/calendar_dates.h"
#include "app/services/calendar_text.h"
#include "app/services/chart_data_helper.h"
#include "app/services/time_grid_geometry.h"

namespace tovra {

namespace {

using namespace calendar_paint;
namespace grid = time_grid;

constexpr const char* kCss = R"css(
.week-day-header { padding: 6px 0; }
.week-day-name { font-size: 10px; color: @tovra_text_muted; }
.week-day-number { font-size: 12px; font-weight: 600; min-width: 24px; min-height: 24px; border-radius: 12px; }
.week-day-number.today { background-color: @tovra_primary; color: @tovra_on_primary; }
)css";

constexpr double kRingWidth = 2;
constexpr double kShadowRoom = 6;

// A canvas child drawn by a function; told of a press-and-release of the first button.
class Painted : public Gtk::DrawingArea {
 public:
  using Paint = std::function<void(const Cairo::RefPtr<Cairo::Context>&, Gtk::Widget&, double width, double height)>;
  explicit Painted(Paint paint, std::function<void()> onTap = nullptr) : _paint(std::move(paint)), _onTap(std::move(onTap)) {
    if (_onTap) add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    _paint(cr, *this, get_allocated_width(), get_allocated_height());
    return true;
  }
  bool on_button_press_event(GdkEventButton* event) override { return _onTap && event->button == 1; }
  bool on_button_release_event(GdkEventButton* event) override {
    if (!_onTap || event->button != 1) return false;
    auto tap = _onTap;  // the tap may rebuild the grid and drop this widget
    tap();
    return true;
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = 1; }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override { minimum = natural = 1; }

 private:
  Paint _paint;
  std::function<void()> _onTap;
};

void paintLabels(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, double width, double) {
  const Gdk::RGBA muted = themeColour(widget, "tovra_text_muted");
  for (int h = 0; h < 24; ++h)
    drawLine(cr, widget, calendar_text::hourLabel(h), 8, h * grid::kHourHeight + 2, width - 8, {.sizePt = 10}, muted);
}

void paintColumn(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, double width, double) {
  const Gdk::RGBA line = themeColour(widget, "tovra_divider");
  setColour(cr, line, 0.7);
  for (int h = 0; h < 24; ++h) cr->rectangle(0, h * grid::kHourHeight, width, 1);
  cr->fill();
  setColour(cr, line, 0.45);
  cr->rectangle(0, 0, 1, grid::kGridHeight);
  cr->fill();
}

void paintBlock(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, double width, double height,
                const models::Task& task, bool selected, std::int64_t tracked) {
  const Gdk::RGBA group = fromArgb(ChartDataHelper::getGroupColor(task.category.get()));
  roundedRect(cr, 0, 0, width, height, 4);
  cr->save();
  cr->clip();
  setColour(cr, group, selected ? 0.95 : 0.85);
  cr->paint();
  setColour(cr, group);
  cr->rectangle(0, 0, 3, height);
  cr->fill();

  Gdk::RGBA white;
  white.set_rgba(1, 1, 1, 1);
  const double textLeft = 8;
  const double textWidth = width - textLeft - 4;
  double y = 2;
  const bool done = task.statusEnum() == models::TaskStatus::completed;
  const std::string title = done ? task.title + " \u2713" : task.title;
  y += drawLine(cr, widget, title, textLeft, y, textWidth, {.sizePt = 12, .semiBold = true}, white);
  if (task.scheduledStart && task.scheduledEnd && grid::showsTimeRange(height))
    y += drawLine(cr, widget, calendar_text::formatTimeRange(task.scheduledStart->toLocal(), task.scheduledEnd->toLocal()),
                  textLeft, y, textWidth, {.sizePt = 10}, white, 0.7);
  if (grid::showsTracked(height, tracked))
    drawLine(cr, widget, t().calendar.tracked_label + ": " + calendar_text::formatDuration(tracked), textLeft, y, textWidth,
             {.sizePt = 10}, white, 0.7);
  cr->restore();
}

void paintRing(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, double width, double height) {
  const Gdk::RGBA primary = themeColour(widget, "tovra_primary");
  const double ringHeight = height - kShadowRoom + kRingWidth;
  // A soft shadow below, then the 2-pixel ring.
  for (int i = 3; i >= 1; --i) {
    roundedRect(cr, kRingWidth - i, 2 + kRingWidth - i, width - 2 * (kRingWidth - i), ringHeight - 2 * kRingWidth + 2 * i, 6);
    setColour(cr, primary, 0.35 / (i * 2));
    cr->fill();
  }
  roundedRect(cr, 1, 1, width - 2, ringHeight - 2, 6);
  setColour(cr, primary);
  cr->set_line_width(kRingWidth);
  cr->stroke();
}

void paintEvent(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, double width, double height,
                const models::ExternalCalendarEvent& event) {
  const auto parsed = calendar_text::parseHexColor(event.colorHex);
  const Gdk::RGBA colour = parsed ? fromArgb(*parsed) : themeColour(widget, "tovra_divider");
  roundedRect(cr, 0, 0, width, height, 4);
  cr->save();
  cr->clip();
  setColour(cr, colour, 0.3);
  cr->paint();
  setColour(cr, colour);
  cr->rectangle(0, 0, 3, height);
  cr->fill();
  // A small calendar glyph, then the title.
  const Gdk::RGBA muted = themeColour(widget, "tovra_text_muted");
  setColour(cr, muted);
  cr->set_line_width(1);
  cr->rectangle(8.5, 5.5, 9, 9);
  cr->stroke();
  cr->rectangle(8, 5, 10, 3);
  cr->fill();
  const std::string title = event.title.value_or(t().calendar.untitled_event);
  drawLine(cr, widget, title, 22, 2, width - 26, {.sizePt = 12}, themeColour(widget, "tovra_text"));
  cr->restore();
}

void paintNow(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget&, double width, double) {
  cr->set_source_rgb(0.9, 0.2, 0.2);
  cr->arc(4, 4, 4, 0, 2 * M_PI);
  cr->fill();
  cr->rectangle(8, 3.25, std::max(0.0, width - 8), 1.5);
  cr->fill();
}

bool daysMatch(const std::vector<DateTime>& a, const std::vector<DateTime>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!calendar_dates::sameDay(a[i], b[i])) return false;
  return true;
}

}  // namespace

CalendarTimeGrid::CalendarTimeGrid(TimeGridActions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      _actions(std::move(actions)),
      _header(Gtk::ORIENTATION_HORIZONTAL, 0),
      _canvas(*this) {
  installComponentStyle("calendar-time-grid", kCss);
  set_name("calendar-time-grid");
  _header.set_name("calendar-week-header");
  _header.set_no_show_all(true);
  pack_start(_header, Gtk::PACK_SHRINK);
  _headerDivider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  _headerDivider->set_no_show_all(true);
  pack_start(*_headerDivider, Gtk::PACK_SHRINK);
  _scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroller.add(_canvas);
  _canvas.set_size(1, static_cast<guint>(grid::kGridHeight));
  pack_start(_scroller, Gtk::PACK_EXPAND_WIDGET);
}

void CalendarTimeGrid::update(TimeGridInputs inputs) {
  const bool newDays = !_hasInputs || !daysMatch(_inputs.days, inputs.days);
  _inputs = std::move(inputs);
  _hasInputs = true;
  _canvas.set_name(_inputs.gridKey);
  _rebuildHeader();
  _rebuildCanvas();
  if (newDays) {
    const bool todayShown = std::any_of(_inputs.days.begin(), _inputs.days.end(),
                                        [&](const DateTime& d) { return calendar_dates::sameDay(d, _inputs.now); });
    if (todayShown) _scrollToNowSoon();
  }
}

void CalendarTimeGrid::_rebuildHeader() {
  for (Gtk::Widget* child : _header.get_children()) _header.remove(*child), delete child;
  const bool week = _inputs.days.size() > 1;
  _header.set_visible(week);
  _headerDivider->set_visible(week);
  if (!week) return;
  auto* blank = new Gtk::Box();
  blank->set_size_request(static_cast<int>(grid::kLabelColumnWidth), -1);
  _header.pack_start(*blank, Gtk::PACK_SHRINK);
  for (std::size_t i = 0; i < _inputs.days.size(); ++i) {
    const DateTime day = _inputs.days[i];
    auto* cell = new Gtk::EventBox();
    cell->set_name("week-day-header-" + std::to_string(i));
    cell->get_style_context()->add_class("week-day-header");
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* name = Gtk::make_managed<Gtk::Label>(DateFormat("EEE").format(day));
    name->get_style_context()->add_class("week-day-name");
    auto* number = Gtk::make_managed<Gtk::Label>(DateFormat("d").format(day));
    number->get_style_context()->add_class("week-day-number");
    number->set_halign(Gtk::ALIGN_CENTER);
    if (calendar_dates::sameDay(day, _inputs.now)) number->get_style_context()->add_class("today");
    column->pack_start(*name, Gtk::PACK_SHRINK);
    column->pack_start(*number, Gtk::PACK_SHRINK);
    column->set_margin_top(6);
    column->set_margin_bottom(6);
    cell->add(*column);
    cell->signal_button_release_event().connect([this, day](GdkEventButton* event) {
      if (event->button != 1) return false;
      if (_actions.onDayTap) _actions.onDayTap(day);
      return true;
    });
    _header.pack_start(*cell, Gtk::PACK_EXPAND_WIDGET);
  }
  for (Gtk::Widget* child : _header.get_children()) child->show_all();
}

void CalendarTimeGrid::_rebuildCanvas() {
  for (const Placed& placed : _placed) {
    _canvas.remove(*placed.widget);
    delete placed.widget;
  }
  _placed.clear();

  auto add = [this](Placed::Kind kind, Gtk::Widget* widget, int column, std::string id) {
    _canvas.put(*widget, 0, 0);
    _placed.push_back({kind, widget, column, std::move(id)});
  };
  add(Placed::Kind::labels, new Painted(paintLabels), 0, "");
  const auto& days = _inputs.days;
  for (std::size_t i = 0; i < days.size(); ++i) {
    auto* column = new Painted(paintColumn);
    column->set_name("day-column-" + std::to_string(i));
    add(Placed::Kind::column, column, static_cast<int>(i), "");
  }
  for (std::size_t i = 0; i < days.size(); ++i) {
    for (const auto& task : grid::tasksStartingOn(days[i], _inputs.tasks)) {
      if (!task.scheduledStart || !task.scheduledEnd) continue;
      const std::string id = task.id.value_or("");
      const bool selected = _inputs.selectedTaskId && *_inputs.selectedTaskId == id;
      if (selected) {
        auto* ring = new Painted(paintRing);
        ring->set_name("task-focus-ring-" + id);
        add(Placed::Kind::ring, ring, static_cast<int>(i), id);
      }
      const std::int64_t tracked =
          ChartDataHelper::trackedSecondsForRange(_inputs.sessions, *task.scheduledStart, *task.scheduledEnd);
      auto* block = new Painted(
          [task, selected, tracked](const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& w, double width, double height) {
            paintBlock(cr, w, width, height, task, selected, tracked);
          },
          [this, task] {
            if (_actions.onTaskTap) _actions.onTaskTap(task);
          });
      block->set_name("scheduled-task-" + id);
      if (task.statusEnum() != models::TaskStatus::scheduled) block->set_opacity(0.55);
      add(Placed::Kind::block, block, static_cast<int>(i), id);
    }
    for (const auto& event : grid::eventsOverlapping(days[i], _inputs.events)) {
      auto* widget = new Painted([event](const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& w, double width,
                                         double height) { paintEvent(cr, w, width, height, event); });
      widget->set_name("external-event-" + event.id);
      widget->set_has_tooltip(true);
      widget->set_tooltip_text(t().calendar.external_event_tooltip({.title = event.title.value_or(t().calendar.untitled_event)}));
      add(Placed::Kind::event, widget, static_cast<int>(i), event.id);
    }
  }
  for (std::size_t i = 0; i < days.size(); ++i) {
    if (!calendar_dates::sameDay(days[i], _inputs.now)) continue;
    auto* now = new Painted(paintNow);
    now->set_name("calendar-now-indicator");
    add(Placed::Kind::now, now, static_cast<int>(i), "");
  }
  _canvas.show_all();
  _canvas.queue_resize();
}

double CalendarTimeGrid::_columnWidth(int width) const {
  const auto count = std::max<std::size_t>(_inputs.days.size(), 1);
  return std::max(0.0, (width - grid::kLabelColumnWidth) / static_cast<double>(count));
}

std::vector<CalendarTimeGrid::Column> CalendarTimeGrid::columns() const {
  std::vector<Column> out;
  const double width = _columnWidth(_canvas.get_allocated_width());
  for (const Placed& placed : _placed)
    if (placed.kind == Placed::Kind::column)
      out.push_back({placed.column, _inputs.days[placed.column], grid::kLabelColumnWidth + placed.column * width, width,
                     placed.widget});
  return out;
}

void CalendarTimeGrid::Canvas::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Layout::on_size_allocate(allocation);
  _owner._place(allocation.get_width());
}

// Children get their allocations straight from the geometry, so a new width never queues a resize.
void CalendarTimeGrid::_place(int width) {
  const double columnWidth = _columnWidth(width);
  auto allocate = [](Gtk::Widget* widget, double x, double y, double w, double h) {
    Gtk::Allocation a(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                      std::max(1, static_cast<int>(std::round(w))), std::max(1, static_cast<int>(std::round(h))));
    widget->size_allocate(a);
  };
  // The task blocks of each column, by task id, at this width.
  std::vector<std::map<std::string, grid::Rect>> blocks(_inputs.days.size());
  for (std::size_t i = 0; i < _inputs.days.size(); ++i) {
    const DateTime& day = _inputs.days[i];
    const bool hasEvents = !grid::eventsOverlapping(day, _inputs.events).empty();
    for (const auto& block : grid::taskBlocks(day, grid::tasksStartingOn(day, _inputs.tasks), columnWidth, hasEvents))
      blocks[i][block.task.id.value_or("")] = block.rect;
  }
  for (const Placed& placed : _placed) {
    const double left = grid::kLabelColumnWidth + placed.column * columnWidth;
    const DateTime day = _inputs.days.empty() ? DateTime() : _inputs.days[placed.column];
    switch (placed.kind) {
      case Placed::Kind::labels:
        allocate(placed.widget, 0, 0, grid::kLabelColumnWidth, grid::kGridHeight);
        break;
      case Placed::Kind::column:
        allocate(placed.widget, left, 0, columnWidth, grid::kGridHeight);
        break;
      case Placed::Kind::block: {
        const grid::Rect& r = blocks[placed.column][placed.id];
        allocate(placed.widget, left + r.left, r.top, r.width, r.height);
        break;
      }
      case Placed::Kind::ring: {
        const grid::Rect& r = blocks[placed.column][placed.id];
        allocate(placed.widget, left + r.left - kRingWidth, r.top - kRingWidth, r.width + 2 * kRingWidth,
                 r.height + 2 * kRingWidth + kShadowRoom - kRingWidth);
        break;
      }
      case Placed::Kind::event: {
        for (const auto& event : _inputs.events) {
          if (event.id != placed.id) continue;
          const grid::Rect r = grid::eventRect(day, event, columnWidth);
          allocate(placed.widget, left + r.left, r.top, r.width, r.height);
          break;
        }
        break;
      }
      case Placed::Kind::now:
        allocate(placed.widget, left, grid::nowLineTop(day, _inputs.now), columnWidth, 8);
        break;
    }
  }
}

// After the next frame has been laid out and drawn, once the scrolled area knows its height.
void CalendarTimeGrid::_scrollToNowSoon() {
  _scroller.add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>&) {
    _scrollAfterFrame.disconnect();
    _scrollAfterFrame = Glib::signal_idle().connect([this] {
      auto adjustment = _scroller.get_vadjustment();
      if (!_scroller.get_mapped() || adjustment->get_page_size() <= 0) {
        _scrollToNowSoon();
        return false;
      }
      adjustment->set_value(grid::scrollOffsetForNow(_inputs.now, adjustment->get_page_size()));
      return false;
    });
    return false;
  });
}

CalendarTimeGrid::~CalendarTimeGrid() { _scrollAfterFrame.disconnect(); }

}  // namespace tovra

#include "app/components/calendar/calendar_time_grid.h"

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

#include <gtkmm/gesturedrag.h>

#include "app/components/calendar/calendar_drag_controller.h"
#include "app/components/calendar/calendar_paint.h"
#include "app/components/component_style.h"
#include "app/core/ids/uuid.h"
#include "app/core/time/date_format.h"
#include "app/i18n/locale_settings.h"
#include "app/services/calendar/calendar_dates.h"
#include "app/services/calendar/calendar_drag_math.h"
#include "app/services/calendar/calendar_text.h"
#include "app/services/calendar/time_grid_geometry.h"
#include "app/services/categories/colour_text.h"
#include "app/services/sessions/chart_data_helper.h"
#include "app/services/tasks/task_service.h"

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
constexpr double kPillLift = 22;    // the time pill's top above the block's
constexpr double kPillHeight = 16;
constexpr double kGripAbove = 9;    // the grip's touch area around the block's bottom edge
constexpr double kGripBelow = 5;
constexpr double kDraggedOpacity = 0.3;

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
  constexpr TextStyle kTitle{.sizePt = 12, .semiBold = true}, kDetail{.sizePt = 10};
  // The title takes the lines a narrow block needs before the time and tracked lines get any.
  const WrappedSize wrapped = wrappedSize(widget, title, textWidth, kTitle);
  const grid::BlockLines lines = grid::blockLines(height, wrapped.lines, wrapped.lineHeight, lineHeight(widget, kDetail),
                                                  task.scheduledStart && task.scheduledEnd, tracked);
  y += drawWrapped(cr, widget, title, textLeft, y, textWidth, lines.titleLines, kTitle, white);
  if (lines.timeRange)
    y += drawLine(cr, widget, calendar_text::formatTimeRange(task.scheduledStart->toLocal(), task.scheduledEnd->toLocal()),
                  textLeft, y, textWidth, kDetail, white, 0.7);
  if (lines.tracked)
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
  const auto parsed = event.colorHex ? parseColourText(*event.colorHex, ColourAlpha::refused) : std::nullopt;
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

// A black label with white semi-bold text, over a dragged or resized block.
void paintPill(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, const std::string& text) {
  Gdk::RGBA white;
  white.set_rgba(1, 1, 1, 1);
  const TextStyle style{.sizePt = 10, .semiBold = true};
  const double width = lineWidth(widget, text, style) + 12;
  roundedRect(cr, 0, 0, width, kPillHeight, 4);
  cr->set_source_rgba(0, 0, 0, 0.87);
  cr->fill();
  drawLine(cr, widget, text, 6, 1.5, width - 12, style, white);
}

std::string timePillText(const DateTime& start, const DateTime& end) {
  const DateFormat jm("jm");
  return jm.format(start.toLocal()) + " \u2013 " + jm.format(end.toLocal());
}

bool daysMatch(const std::vector<DateTime>& a, const std::vector<DateTime>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!calendar_dates::sameDay(a[i], b[i])) return false;
  return true;
}

}  // namespace

CalendarTimeGrid::CalendarTimeGrid(TimeGridActions actions, CalendarDragController* drag)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      _actions(std::move(actions)),
      _header(Gtk::ORIENTATION_HORIZONTAL, 0),
      _canvas(*this),
      _drag(drag),
      _alive(std::make_shared<bool>(true)) {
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
  if (_drag) {
    // The visible part of the grid; the drop finds the column and the minute under the pointer.
    DropTarget target;
    target.widget = &_scroller;
    target.drop = [this](const models::Task& task, double x, double y) { _drop(task, x, y); };
    _target = _drag->addTarget(std::move(target));
  }
}

void CalendarTimeGrid::update(TimeGridInputs inputs) {
  const bool newDays = !_hasInputs || !daysMatch(_inputs.days, inputs.days);
  _stored = inputs.tasks;
  _overrides.receive(_stored);
  inputs.tasks = _overrides.apply(_stored);
  _inputs = std::move(inputs);
  _hasInputs = true;
  _canvas.set_name(_inputs.gridKey);
  _rebuildHeader();
  // A rebuild now would take the dragged block or the grip, and with it the gesture.
  if (_draggingTaskId || _resizingTaskId)
    _rebuildAfterGesture = true;
  else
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
            if (_drag && _drag->active()) return;  // the release that ended a drag
            if (_actions.onTaskTap) _actions.onTaskTap(task);
          });
      block->set_name("scheduled-task-" + id);
      if (task.statusEnum() != models::TaskStatus::scheduled) block->set_opacity(0.55);
      add(Placed::Kind::block, block, static_cast<int>(i), id);
      if (_drag) _attachBlock(*block, task);
      if (_drag && selected) {
        auto* grip = new Painted([](const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget&, double width, double) {
          roundedRect(cr, width / 2 - 18, kGripAbove - 3, 36, 6, 3);
          cr->set_source_rgba(1, 1, 1, 0.7);
          cr->fill_preserve();
          cr->set_source_rgba(0, 0, 0, 0.26);
          cr->set_line_width(0.5);
          cr->stroke();
        });
        grip->set_name("resize-handle-" + id);
        add(Placed::Kind::grip, grip, static_cast<int>(i), id);
        _attachGrip(*grip, task);
      }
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
  // The task blocks of each column, by task id, at this width; a block being resized ends where the
  // grip is.
  std::vector<models::Task> tasks = _inputs.tasks;
  if (_resizingTaskId)
    for (auto& task : tasks)
      if (task.id == _resizingTaskId && task.scheduledEnd)
        task.scheduledEnd = calendar_drag::resizedEnd(*task.scheduledEnd, _resizeMinutes);
  std::vector<std::map<std::string, grid::Rect>> blocks(_inputs.days.size());
  for (std::size_t i = 0; i < _inputs.days.size(); ++i) {
    const DateTime& day = _inputs.days[i];
    const bool hasEvents = !grid::eventsOverlapping(day, _inputs.events).empty();
    for (const auto& block : grid::taskBlocks(day, grid::tasksStartingOn(day, tasks), columnWidth, hasEvents))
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
      case Placed::Kind::grip: {
        const grid::Rect& r = blocks[placed.column][placed.id];
        allocate(placed.widget, left + r.left, r.top + r.height - kGripAbove, r.width, kGripAbove + kGripBelow);
        if (_resizePill && _resizingTaskId == placed.id)
          allocate(_resizePill, left + r.left, r.top - kPillLift, std::max(r.width, 160.0), kPillHeight);
        break;
      }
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

CalendarTimeGrid::~CalendarTimeGrid() {
  *_alive = false;
  _scrollAfterFrame.disconnect();
  if (_drag) _drag->removeTarget(_target);
}

std::string CalendarTimeGrid::pillText() const {
  const std::optional<std::string>& id = _draggingTaskId ? _draggingTaskId : _resizingTaskId;
  if (!id) return {};
  const models::Task* task = _shownTask(*id);
  if (!task || !task->scheduledStart || !task->scheduledEnd) return {};
  if (_draggingTaskId) {
    return timePillText(calendar_drag::movedBy(*task->scheduledStart, _dragMinutes),
                        calendar_drag::movedEnd(*task->scheduledStart, *task->scheduledEnd, _dragMinutes));
  }
  return timePillText(*task->scheduledStart, calendar_drag::resizedEnd(*task->scheduledEnd, _resizeMinutes));
}

const models::Task* CalendarTimeGrid::_shownTask(const std::string& id) const {
  for (const auto& task : _inputs.tasks)
    if (task.id == id) return &task;
  return nullptr;
}

void CalendarTimeGrid::_showOverrides() {
  _inputs.tasks = _overrides.apply(_stored);
  if (_draggingTaskId || _resizingTaskId)
    _rebuildAfterGesture = true;
  else
    _rebuildCanvas();
}

WriteEnded CalendarTimeGrid::_ended(OptimisticTasks::WriteId write) {
  std::weak_ptr<bool> alive = _alive;
  return [this, alive, write](bool failed) {
    auto live = alive.lock();
    if (!live || !*live) return;
    // Even a failed write keeps its block until the refresh that follows it shows what was stored.
    _overrides.writeEnded(write, failed);
  };
}

void CalendarTimeGrid::_attachBlock(Gtk::Widget& block, const models::Task& task) {
  if (!task.scheduledStart || !task.scheduledEnd) return;
  const std::string id = task.id.value_or("");
  _drag->attach(block, [this, task, id, &block]() -> std::optional<DragOffer> {
    DragOffer offer;
    offer.task = task;
    offer.anchor = DragOffer::Anchor::grabOffset;
    offer.feedbackOffsetY = -kPillLift;
    const int width = block.get_allocated_width();
    const int height = block.get_allocated_height();
    const bool selected = _inputs.selectedTaskId == id;
    offer.feedback = [this, task, width, height, selected] {
      // As wide as the block; the pill may reach beyond it.
      auto* feedback = new Painted([this, task, selected, width](const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& w,
                                                                 double, double fh) {
        paintPill(cr, w, timePillText(calendar_drag::movedBy(*task.scheduledStart, _dragMinutes),
                                      calendar_drag::movedEnd(*task.scheduledStart, *task.scheduledEnd, _dragMinutes)));
        cr->save();
        cr->translate(0, kPillLift);
        cr->push_group();
        paintBlock(cr, w, width, fh - kPillLift, task, selected, 0);
        cr->pop_group_to_source();
        cr->paint_with_alpha(0.9);
        cr->restore();
      });
      feedback->set_name("calendar-time-pill");
      feedback->set_size_request(std::max(width, 170), height + static_cast<int>(kPillLift));
      _dragFeedback = feedback;
      return feedback;
    };
    offer.started = [this, id] {
      _draggingTaskId = id;
      _dragMinutes = 0;
      for (const Placed& placed : _placed)
        if (placed.kind == Placed::Kind::block && placed.id == id) placed.widget->set_opacity(kDraggedOpacity);
    };
    offer.moved = [this](double, double dy) {
      const std::int64_t minutes = calendar_drag::snapMinutes(dy);
      if (minutes == _dragMinutes) return;
      _dragMinutes = minutes;
      if (_dragFeedback) _dragFeedback->queue_draw();  // only the pill changes
    };
    offer.ended = [this] {
      _draggingTaskId.reset();
      _dragFeedback = nullptr;
      _rebuildAfterGesture = false;
      _rebuildCanvas();
    };
    return offer;
  });
}

void CalendarTimeGrid::_drop(const models::Task& task, double x, double y) {
  int cx = 0, cy = 0;
  _scroller.translate_coordinates(_canvas, static_cast<int>(x), static_cast<int>(y), cx, cy);
  const double contentX = cx + _scroller.get_hadjustment()->get_value();
  const double contentY = cy + _scroller.get_vadjustment()->get_value();
  std::optional<Column> column;
  for (const Column& c : columns())
    if (contentX >= c.left && contentX < c.left + c.width) column = c;
  if (!column) return;

  if (task.scheduledStart && task.scheduledEnd && task.id && task.id == _draggingTaskId) {
    const DateTime start = calendar_drag::movedStart(*task.scheduledStart, column->day, _dragMinutes);
    const DateTime end = start + (*task.scheduledEnd - *task.scheduledStart);
    const OptimisticTasks::WriteId write = _overrides.put(TaskService::withSchedule(task, start, end));
    _inputs.tasks = _overrides.apply(_stored);
    // The drag's end rebuilds the grid right after this.
    if (_actions.onMove) _actions.onMove(task, start, _ended(write));
    return;
  }
  const DateTime pointed = calendar_drag::dropStart(column->day, contentY);
  const std::string copyId = Uuid::v4();
  const DateTime start = TaskService::snapToGrid(pointed);
  const OptimisticTasks::WriteId write = _overrides.put(
      TaskService::withScheduledCopy(task, start, start + std::chrono::minutes(calendar_drag::copyMinutes(task)), copyId));
  _showOverrides();
  if (_actions.onScheduleCopy) _actions.onScheduleCopy(task, copyId, pointed, _ended(write));
}

void CalendarTimeGrid::_attachGrip(Gtk::Widget& grip, const models::Task& task) {
  if (!task.scheduledStart || !task.scheduledEnd) return;
  grip.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  Glib::RefPtr<Gtk::GestureDrag> gesture = Gtk::GestureDrag::create(grip);
  gesture->set_button(GDK_BUTTON_PRIMARY);
  gesture->set_propagation_phase(Gtk::PHASE_CAPTURE);
  const std::string id = task.id.value_or("");
  std::weak_ptr<bool> alive = _alive;
  auto live = [alive] {
    auto a = alive.lock();
    return a && *a;
  };
  gesture->signal_drag_begin().connect([this, live, id, task](double, double) {
    if (!live()) return;
    _resizingTaskId = id;
    _resizeDy = 0;
    _resizeMinutes = 0;
    _resizePill = new Painted([this, task](const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& w, double, double) {
      paintPill(cr, w, timePillText(*task.scheduledStart, calendar_drag::resizedEnd(*task.scheduledEnd, _resizeMinutes)));
    });
    _resizePill->set_name("calendar-time-pill");
    _canvas.put(*_resizePill, 0, 0);
    _resizePill->show();
    _place(_canvas.get_allocated_width());
  });
  gesture->signal_drag_update().connect([this, live, task](double, double dy) {
    if (!live() || !_resizingTaskId) return;
    _resizeDy = dy;
    _resizeMinutes =
        calendar_drag::resizeMinutes(_resizeDy, calendar_drag::windowMinutes(*task.scheduledStart, *task.scheduledEnd));
    _place(_canvas.get_allocated_width());
    if (_resizePill) _resizePill->queue_draw();
    _canvas.queue_draw();
  });
  gesture->signal_drag_end().connect([this, live](double, double) {
    if (live()) _endResize(false);
  });
  gesture->signal_cancel().connect([this, live](GdkEventSequence*) {
    if (live()) _endResize(true);
  });
  g_object_set_data_full(G_OBJECT(grip.gobj()), "tovra-resize-gesture", gesture->gobj_copy(), g_object_unref);
}

void CalendarTimeGrid::_endResize(bool cancelled) {
  if (!_resizingTaskId) return;
  const std::string id = *_resizingTaskId;
  const std::int64_t minutes = _resizeMinutes;
  _resizingTaskId.reset();
  _resizeMinutes = 0;
  if (_resizePill) {
    _canvas.remove(*_resizePill);
    delete _resizePill;
    _resizePill = nullptr;
  }
  std::optional<models::Task> task;
  if (const models::Task* shown = _shownTask(id)) task = *shown;
  // After the gesture has returned: the rebuild takes the grip that carries it.
  std::weak_ptr<bool> alive = _alive;
  Glib::signal_idle().connect_once([this, alive, cancelled, minutes, task] {
    auto live = alive.lock();
    if (!live || !*live) return;
    const bool write = !cancelled && task && task->scheduledStart && task->scheduledEnd && minutes != 0;
    OptimisticTasks::WriteId written = 0;
    if (write)
      written = _overrides.put(
          TaskService::withSchedule(*task, *task->scheduledStart, calendar_drag::resizedEnd(*task->scheduledEnd, minutes)));
    _rebuildAfterGesture = false;
    _inputs.tasks = _overrides.apply(_stored);
    _rebuildCanvas();
    if (write && _actions.onResize)
      _actions.onResize(*task, calendar_drag::resizedEnd(*task->scheduledEnd, minutes), _ended(written));
  });
}

}  // namespace tovra

#include "app/components/reports/category_allocation_chart.h"

#include <algorithm>

#include <gdkmm/frameclock.h>
#include <gtkmm/label.h>

#include "app/components/cairo_drawing.h"

namespace tovra {

namespace {

constexpr double kAnimationMicros = 150'000;

PeriodCategoryData mix(const PeriodCategoryData& a, const PeriodCategoryData& b, double t) {
  auto m = [t](double x, double y) { return x + (y - x) * t; };
  return {m(a.deepWorkHours, b.deepWorkHours), m(a.operationsHours, b.operationsHours),
          m(a.personalHours, b.personalHours), m(a.miscHours, b.miscHours)};
}

Gtk::Widget* legendItem(const char* name, std::uint32_t color) {
  auto* item = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* dot = Gtk::make_managed<Gtk::DrawingArea>();
  dot->set_size_request(8, 8);
  dot->set_valign(Gtk::ALIGN_CENTER);
  dot->signal_draw().connect([color](const Cairo::RefPtr<Cairo::Context>& cr) {
    cairo_drawing::setColor(cr->cobj(), color);
    cr->arc(4, 4, 4, 0, 6.2832);
    cr->fill();
    return true;
  });
  auto* label = Gtk::make_managed<Gtk::Label>(name);
  label->get_style_context()->add_class("report-legend-label");
  item->pack_start(*dot, Gtk::PACK_SHRINK);
  item->pack_start(*label, Gtk::PACK_SHRINK);
  return item;
}

}  // namespace

CategoryAllocationChart::CategoryAllocationChart() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16) {
  _area = Gtk::make_managed<Gtk::DrawingArea>();
  _area->set_name("category-allocation-chart");
  _area->set_size_request(-1, 220);
  _area->add_events(Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK);
  _area->signal_motion_notify_event().connect([this](GdkEventMotion* e) {
    pointAt(e->x);
    return false;
  });
  _area->signal_button_press_event().connect([this](GdkEventButton* e) {
    pointAt(e->x);
    return false;
  });
  _area->signal_leave_notify_event().connect([this](GdkEventCrossing*) {
    _target.pointed.reset();
    _area->queue_draw();
    return false;
  });
  _area->signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    _frame().paint(cr->cobj(), _area->get_allocated_width(), _area->get_allocated_height());
    return true;
  });
  pack_start(*_area, Gtk::PACK_EXPAND_WIDGET);

  auto* legend = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  legend->set_name("allocation-legend");
  legend->set_halign(Gtk::ALIGN_CENTER);
  legend->pack_start(*legendItem("Deep Work", 0xFF10AC84), Gtk::PACK_SHRINK);
  legend->pack_start(*legendItem("Operations", 0xFF54A0FF), Gtk::PACK_SHRINK);
  legend->pack_start(*legendItem("Personal", 0xFFFF4757), Gtk::PACK_SHRINK);
  legend->pack_start(*legendItem("Misc", 0xFF8395A7), Gtk::PACK_SHRINK);
  pack_start(*legend, Gtk::PACK_SHRINK);
}

void CategoryAllocationChart::pointAt(double x) {
  const auto pointed = _target.barAt(x, _area->get_allocated_width());
  if (pointed == _target.pointed) return;
  _target.pointed = pointed;
  _area->queue_draw();
}

void CategoryAllocationChart::update(const PeriodCategoryData& previous, const PeriodCategoryData& current,
                                     std::string previousLabel, std::string currentLabel, bool isDark) {
  if (previous == _target.previous && current == _target.current && previousLabel == _target.previousLabel &&
      currentLabel == _target.currentLabel && isDark == _target.isDark)
    return;
  _from = _frame();
  _target.previous = previous;
  _target.current = current;
  _target.previousLabel = std::move(previousLabel);
  _target.currentLabel = std::move(currentLabel);
  _target.isDark = isDark;
  const bool animate = _area->get_mapped();
  _progress = animate ? 0 : 1;
  _animationStart = 0;
  if (animate && !_tick) {
    _tick = _area->add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
      const std::int64_t t = clock->get_frame_time();
      if (!_animationStart) _animationStart = t;
      _progress = std::min(1.0, (t - _animationStart) / kAnimationMicros);
      _area->queue_draw();
      if (_progress < 1) return true;
      _tick = 0;
      return false;
    });
  }
  _area->queue_draw();
}

ReportAllocationPainter CategoryAllocationChart::_frame() const {
  ReportAllocationPainter frame = _target;
  if (_progress >= 1) return frame;
  frame.previous = mix(_from.previous, _target.previous, _progress);
  frame.current = mix(_from.current, _target.current, _progress);
  return frame;
}

}  // namespace tovra

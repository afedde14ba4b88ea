#include "app/components/reports/reports_focus_trend_chart.h"

#include <algorithm>

#include <gdkmm/frameclock.h>

namespace tovra {

namespace {
constexpr double kAnimationMicros = 150'000;
}

ReportsFocusTrendChart::ReportsFocusTrendChart() {
  set_name("reports-trend-chart");
  set_size_request(-1, 260);
  add_events(Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK);
  signal_motion_notify_event().connect([this](GdkEventMotion* e) {
    pointAt(e->x);
    return false;
  });
  signal_button_press_event().connect([this](GdkEventButton* e) {
    pointAt(e->x);
    return false;
  });
  signal_leave_notify_event().connect([this](GdkEventCrossing*) {
    _target.pointed.reset();
    queue_draw();
    return false;
  });
}

void ReportsFocusTrendChart::pointAt(double x) {
  const auto pointed = _target.pointAt(x, get_allocated_width());
  if (pointed == _target.pointed) return;
  _target.pointed = pointed;
  queue_draw();
}

void ReportsFocusTrendChart::update(std::vector<FocusTrendDataPoint> points, bool isDark) {
  if (points == _target.points && isDark == _target.isDark) return;
  _from = _frame();
  _target.points = std::move(points);
  _target.isDark = isDark;
  if (_target.pointed && *_target.pointed >= _target.points.size()) _target.pointed.reset();
  const bool animate = _from.points.size() == _target.points.size() && !_target.points.empty() && get_mapped();
  _progress = animate ? 0 : 1;
  _animationStart = 0;
  if (animate && !_tick) {
    _tick = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
      const std::int64_t t = clock->get_frame_time();
      if (!_animationStart) _animationStart = t;
      _progress = std::min(1.0, (t - _animationStart) / kAnimationMicros);
      queue_draw();
      if (_progress < 1) return true;
      _tick = 0;
      return false;
    });
  }
  queue_draw();
}

ReportTrendPainter ReportsFocusTrendChart::_frame() const {
  ReportTrendPainter frame = _target;
  if (_progress >= 1 || _from.points.size() != frame.points.size()) return frame;
  for (std::size_t i = 0; i < frame.points.size(); ++i) {
    frame.points[i].score = _from.points[i].score + (frame.points[i].score - _from.points[i].score) * _progress;
    frame.points[i].focusHours =
        _from.points[i].focusHours + (frame.points[i].focusHours - _from.points[i].focusHours) * _progress;
  }
  return frame;
}

bool ReportsFocusTrendChart::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _frame().paint(cr->cobj(), get_allocated_width(), get_allocated_height());
  return true;
}

}  // namespace tovra

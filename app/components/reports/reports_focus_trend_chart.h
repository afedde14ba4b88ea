// ReportsFocusTrendChart: the reports' trend card content. New points animate from the old ones over
// 150 ms (when their number is the same); pointing at the chart shows the nearest point's tooltip.
//
// Widget name: "reports-trend-chart".
#pragma once

#include <cstdint>
#include <vector>

#include <gtkmm/drawingarea.h>

#include "app/components/reports/report_trend_painter.h"

namespace tovra {

class ReportsFocusTrendChart : public Gtk::DrawingArea {
 public:
  ReportsFocusTrendChart();
  void update(std::vector<FocusTrendDataPoint> points, bool isDark);
  // The points as drawn once the animation has ended.
  const ReportTrendPainter& target() const { return _target; }
  void pointAt(double x);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  ReportTrendPainter _frame() const;
  ReportTrendPainter _from;
  ReportTrendPainter _target;
  std::int64_t _animationStart = 0;
  double _progress = 1;
  guint _tick = 0;
};

}  // namespace tovra

// CategoryAllocationChart: the reports' allocation card content: the two stacked bars (animating to
// new hours over 150 ms) and the legend below them. Pointing at a bar shows its tooltip.
//
// Widget names: "category-allocation-chart" (the drawing), "allocation-legend".
#pragma once

#include <cstdint>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>

#include "app/components/reports/report_allocation_painter.h"

namespace tovra {

class CategoryAllocationChart : public Gtk::Box {
 public:
  CategoryAllocationChart();
  void update(const PeriodCategoryData& previous, const PeriodCategoryData& current, std::string previousLabel,
              std::string currentLabel, bool isDark);
  const ReportAllocationPainter& target() const { return _target; }
  void pointAt(double x);

 private:
  ReportAllocationPainter _frame() const;
  Gtk::DrawingArea* _area = nullptr;
  ReportAllocationPainter _from;
  ReportAllocationPainter _target;
  std::int64_t _animationStart = 0;
  double _progress = 1;
  guint _tick = 0;
};

}  // namespace tovra

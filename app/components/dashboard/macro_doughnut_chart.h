// MacroDoughnutChart: today's time by functional group as a doughnut (sections animate over 150 ms),
// its legend and the breakdown of the selected group by category. The selection (_touchedIndex) lives
// as long as the view, across data refreshes; an index outside the list shows the largest group.
//
// Widget names: "macro-doughnut" (the drawing), "macro-doughnut-empty", "doughnut-legend-<n>" (rows,
// n from 0), "doughnut-breakdown-heading".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include "app/components/dashboard/doughnut_painter.h"
#include "app/models/app_session.h"
#include "app/services/dashboard/macro_distribution.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

class MacroDoughnutChart : public Gtk::Box {
 public:
  MacroDoughnutChart();
  void update(const std::vector<models::AppSession>& sessions, const CategoryMap& categories, bool isDark);

  int touchedIndex() const { return _touchedIndex; }
  const MacroDistribution& distribution() const { return _distribution; }
  // The sections as drawn once the animation has ended.
  const DoughnutPainter& target() const { return _target; }
  // Selects the group under the pointer, as a move or a press over the drawing does.
  void touchAt(double x, double y);

 private:
  void _select(int index);
  void _rebuild();
  void _retarget();
  DoughnutPainter _frame() const;

  Gtk::Label* _empty = nullptr;
  Gtk::Box* _content = nullptr;
  Gtk::DrawingArea* _doughnut = nullptr;
  Gtk::Box* _legend = nullptr;
  Gtk::Box* _breakdown = nullptr;

  MacroDistribution _distribution;
  int _touchedIndex = -1;
  bool _isDark = false;
  DoughnutPainter _from;
  std::vector<std::string> _fromKeys;
  DoughnutPainter _target;
  std::vector<std::string> _targetKeys;
  std::int64_t _animationStart = 0;  // frame-clock microseconds; 0 before the first frame
  double _progress = 1;
  guint _tick = 0;
};

}  // namespace tovra

// ReportsInsightsPanel: the reports' six insight cards under the title "Focus Performance Insights".
// By the width it is given: 850 or more, one row of six; from 550, three columns; under 550, two.
//
// Widget names: "reports-insights-panel", "insight-card-<n>", "insight-value-<n>", "insight-suffix-<n>"
// (n from 0 in the order of the cards).
#pragma once

#include <array>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include "app/services/reports/report_insights.h"

namespace tovra {

class ReportsInsightsPanel : public Gtk::Box {
 public:
  static constexpr int kCards = 6;

  ReportsInsightsPanel();
  void update(const InsightValues& values);
  // Cards per row for a width.
  static int columnsFor(int width);
  int columns() const { return _columns; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void _layout(int columns);

  Gtk::Grid* _grid = nullptr;
  std::array<Gtk::Widget*, kCards> _cards{};
  std::array<Gtk::Label*, kCards> _values{};
  int _columns = 0;
};

}  // namespace tovra

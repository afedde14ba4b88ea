// ReportsView: the reports section: the interval chips, the range bar, then the trend and allocation
// cards, the insights panel, the task card, the AI summary and the habit spotlight of the range. Only
// the text of a failure while the screen's data cannot be read; a spinner while it loads. Pulling the
// page down past its top rebuilds the range's days (when signed in) and reads again.
//
// Widget names: "reports-view", "reports-spinner", "reports-error", "reports-page", the chips
// "reports-interval-<daily|weekly|monthly|yearly>", "reports-range-previous", "reports-range-label",
// "reports-range-next", the cards "reports-trend-card", "reports-allocation-card", "reports-tasks-card",
// and the parts' own.
#pragma once

#include <map>
#include <memory>

#include <gtkmm/box.h>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/platform/state/provider_container.h"
#include "app/services/reports/report_ranges.h"

namespace Gtk {
class Button;
class Label;
class ScrolledWindow;
class Stack;
}  // namespace Gtk

namespace tovra {

class CategoryAllocationChart;
class CoachMarkOverlay;
class DashboardCard;
class HabitSpotlightGrid;
class ReportsFocusTrendChart;
class ReportsInsightsPanel;
class ReportsModel;

class ReportsView : public Gtk::Box {
 public:
  // The container must outlive the view.
  explicit ReportsView(ProviderContainer& container);
  ~ReportsView() override;

  ReportsModel& model() { return *_model; }
  // What pulling the page down does; a pull while one runs joins it.
  Task<void> pullToRefresh();

 private:
  void _build();
  void _rebuildSoon();
  void _rebuild();
  void _pickDate();
  void _showTourIfDue();

  ProviderContainer& _container;
  std::shared_ptr<ReportsModel> _model;
  Gtk::Stack* _stack = nullptr;
  Gtk::Label* _error = nullptr;
  Gtk::Box* _intervals = nullptr;
  std::map<ReportInterval, Gtk::Button*> _chips;
  Gtk::Button* _rangeLabel = nullptr;
  ReportsFocusTrendChart* _trend = nullptr;
  CategoryAllocationChart* _allocation = nullptr;
  ReportsInsightsPanel* _insights = nullptr;
  HabitSpotlightGrid* _habits = nullptr;
  std::vector<DashboardCard*> _cards;
  Gtk::Box* _tasksBody = nullptr;
  Gtk::Box* _aiSlot = nullptr;
  SingleFlight<void> _pullFlight;
  sigc::connection _pending;
  sigc::connection _firstDraw;
  sigc::connection _darkChanged;
  std::weak_ptr<CoachMarkOverlay> _tour;
};

}  // namespace tovra

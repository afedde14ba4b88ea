// DashboardBody: the dashboard section's content, an overview of today: a spinner while today's
// sessions load, only the error text when they failed, else the page: header with refresh, the
// timeline card, the doughnut and focus-metrics cards, and the top applications and websites cards.
// It follows the data providers, the look and the brightness; the charts keep their own state across
// updates. Pulling the page down past its top rebuilds today's blocks (when signed in) and refreshes.
//
// Widget names: "dashboard-body", "dashboard-spinner", "dashboard-error", "dashboard-page",
// "dashboard-refresh", "dashboard-pull-spinner", the cards "dashboard-timeline-card",
// "dashboard-doughnut-card", "dashboard-focus-card", "dashboard-top-apps-card",
// "dashboard-top-websites-card", and the parts' own.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <gtkmm/box.h>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/platform/state/provider_container.h"

namespace Gtk {
class Label;
class ScrolledWindow;
class Spinner;
class Stack;
}  // namespace Gtk

namespace tovra {

class DailyTimelineChart;
class DashboardCard;
class MacroDoughnutChart;
class SessionDetailSheet;
class TodayFocusMetrics;
class TopActivitiesList;
struct DashboardTourKeys;

class DashboardBody : public Gtk::Box {
 public:
  // Puts its cards into `tourKeys` for its life. The container must outlive the body.
  DashboardBody(ProviderContainer& container, DashboardTourKeys& tourKeys);
  ~DashboardBody() override;

  DailyTimelineChart& timeline() { return *_timeline; }
  MacroDoughnutChart& doughnut() { return *_doughnut; }
  std::shared_ptr<SessionDetailSheet> sheet() const { return _sheet; }
  // What pulling the page down does; a pull while one runs joins it. Completes when its work has ended.
  Task<void> pullToRefresh();
  // How many times the page has been built from the providers.
  int rebuilds() const { return _rebuilds; }

 private:
  void _build();
  void _listenToDay();
  void _refreshSoon();
  bool _anyLoading();
  void _refresh();
  void _openSession(const models::AppSession& session);
  static Task<void> _pull(DashboardBody* self, std::shared_ptr<bool> alive);

  ProviderContainer& _container;
  DashboardTourKeys& _tourKeys;
  Gtk::Stack* _stack = nullptr;
  Gtk::Label* _error = nullptr;
  Gtk::ScrolledWindow* _page = nullptr;
  Gtk::Spinner* _pullSpinner = nullptr;
  std::vector<DashboardCard*> _cards;
  DailyTimelineChart* _timeline = nullptr;
  MacroDoughnutChart* _doughnut = nullptr;
  TodayFocusMetrics* _metrics = nullptr;
  TopActivitiesList* _topApps = nullptr;
  TopActivitiesList* _topWebsites = nullptr;
  std::shared_ptr<SessionDetailSheet> _sheet;
  DateTime _day;
  SingleFlight<void> _pullFlight;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::vector<ProviderSubscription> _subscriptions;
  std::optional<ProviderSubscription> _tasksSubscription;
  sigc::connection _darkChanged;
  sigc::connection _pendingRefresh;
  int _rebuilds = 0;
};

}  // namespace tovra

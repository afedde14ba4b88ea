// DashboardView: the signed-in user's main window content — the navigation rail on the left and the
// selected screen filling the rest. DashboardShell decides what is shown; the view draws it, runs the
// dashboard tour and the sign-out progress dialog, and tells the shell when its first frame has ended.
//
// Widget names: "dashboard-view", "dashboard-content", the rail's own (app/components/dashboard/sidebar_activity_rail.h),
// the screens' ("dashboard-body", "reports-view", "categories-view", "settings-view", "calendar-view",
// "integrations-view", "projects-view"), "sign-out-dialog" and "sign-out-dialog-text".
#pragma once

#include <memory>
#include <vector>

#include <gtkmm/overlay.h>

#include "app/components/widget_disposal.h"
#include "app/components/widget_liveness.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/dashboard_shell.h"

namespace Gtk {
class Box;
class Window;
}  // namespace Gtk

namespace tovra {

class CoachMarkOverlay;
class SidebarActivityRail;

// The parts of the dashboard body that its tour points at, null while no body is on show; a null part is
// left out of the tour.
struct DashboardTourKeys {
  Gtk::Widget* timeline = nullptr;
  Gtk::Widget* doughnut = nullptr;
  Gtk::Widget* focusMetrics = nullptr;
  Gtk::Widget* topApps = nullptr;
};

class DashboardView : public Gtk::Overlay {
 public:
  // The container must outlive the view.
  explicit DashboardView(ProviderContainer& container);
  ~DashboardView() override;

  DashboardShell& shell() { return *_shell; }
  SidebarActivityRail& rail() { return *_rail; }
  DashboardTourKeys& tourKeys() { return _tourKeys; }
  // The tour on show, if any.
  std::shared_ptr<CoachMarkOverlay> tour() const { return _tour.lock(); }

 private:
  void _rebuild();
  void _redrawRail();
  void _showContent();
  void _showTour();
  void _openSignOutDialog();
  void _closeSignOutDialog();
  Gtk::Widget* _buildMainContent();

  ProviderContainer& _container;
  std::shared_ptr<DashboardShell> _shell;
  SidebarActivityRail* _rail = nullptr;
  Gtk::Box* _content = nullptr;
  std::unique_ptr<WidgetLiveness> _screenLiveness;
  // The screen on show, or null once it is gone (the window's end may take it first).
  Gtk::Widget* _screen() const { return _screenLiveness ? _screenLiveness->widget() : nullptr; }
  int _screenIndex = -1;
  DashboardTourKeys _tourKeys;
  std::weak_ptr<CoachMarkOverlay> _tour;
  std::unique_ptr<Gtk::Window> _signOutDialog;
  std::vector<ProviderSubscription> _subscriptions;
  WidgetDisposal _leftScreens;  // a screen may be left from inside its own handlers (language, sign-out)
};

// For the root view: a new managed dashboard shell.
Gtk::Widget* makeDashboardView(ProviderContainer& container);

}  // namespace tovra

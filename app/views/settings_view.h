// SettingsView: the settings screen. Left, the 232-pixel navigation column (the title, general,
// tracking, data and ai at the top, account, help and about at the bottom); right, the selected
// section's heading and page in a scrolling column at most 760 pixels wide, made anew for each section
// so a new page starts at the top. It runs the settings tour after the first frame while it is not
// done, and again whenever its flag turns from done to not done (the help page's replay).
//
// Widget names: "settings-view", "settings-title", "settings-nav-<section>" (general, tracking, data, ai, account, help,
// about), "settings-heading", "settings-content", and the pages' own.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include "app/platform/state/provider_container.h"
#include "app/providers/navigation_providers.h"

namespace Gtk {
class Button;
class ScrolledWindow;
}  // namespace Gtk

namespace tovra {

class CoachMarkOverlay;

class SettingsView : public Gtk::Box {
 public:
  // `signOut`: the dashboard shell's sign-out, handed to the account page. The container must outlive
  // the view.
  SettingsView(ProviderContainer& container, std::function<void()> signOut);
  ~SettingsView() override;

  std::shared_ptr<CoachMarkOverlay> tour() const { return _tour.lock(); }

 private:
  void _showSection();
  void _styleNav();
  void _showTour();

  ProviderContainer& _container;
  std::function<void()> _signOut;
  std::vector<std::pair<SettingsSection, Gtk::Button*>> _nav;
  Gtk::Box* _contentArea = nullptr;
  Gtk::ScrolledWindow* _scroller = nullptr;
  std::vector<ProviderSubscription> _subscriptions;
  sigc::connection _firstDraw;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::weak_ptr<CoachMarkOverlay> _tour;
};

}  // namespace tovra

// SettingsPage: what every settings page shares. A page holds no state: it builds its rows from the
// providers it watches and builds them again (on the next idle, never inside a handler of its own
// controls) when one of them changes. Work a page starts may outlive it; `alive()` tells.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include "app/platform/state/provider_container.h"
#include "app/providers/theme_state.h"
#include "app/services/shell/toast_presenter.h"

namespace tovra {

class SettingsPage : public Gtk::Box {
 public:
  ~SettingsPage() override;

  // Builds again on the next idle.
  void rebuildSoon();

 protected:
  explicit SettingsPage(ProviderContainer& graph);

  // Packs the page's rows into the page; called with the page emptied.
  virtual void build() = 0;
  void rebuildNow();

  template <typename P>
  void watch(const P& provider) {
    _subscriptions.push_back(_graph.listen(provider, [this](const auto&, const auto&) { rebuildSoon(); }));
  }

  // A flag that turns false when the page goes; async work checks it after each wait.
  std::shared_ptr<bool> alive() const { return _alive; }
  bool isDark() const;
  DesktopThemePlatform look();
  Gtk::Widget* card(Gtk::Widget& child);
  // A vertical box of rows with dividers between them, in a card.
  Gtk::Widget* cardOf(std::vector<Gtk::Widget*> rows);
  void toast(const ToastRequest& request);

  ProviderContainer& _graph;

 private:
  std::vector<ProviderSubscription> _subscriptions;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  sigc::connection _pending;
};

}  // namespace tovra

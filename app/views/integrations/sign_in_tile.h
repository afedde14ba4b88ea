// SignInTile: the row shared by the five sign-in tiles — a glyph, a bold title, a subtitle, one trailing
// control shown at a time (buttons made once, so a button may hide itself from its own handler), a spinner,
// and an optional second row. A tile re-reads its providers once idle after any of them changed, and
// after its busy flag changed.
//
// surface() is what the tile's sign-in flows report to: shown while the tile exists inside a window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include "app/core/async/task.h"
#include "app/platform/state/provider_container.h"
#include "app/views/integrations/integration_tile_context.h"
#include "app/views/integrations/sign_in_surface.h"

namespace Gtk {
class Button;
class Label;
class Spinner;
}  // namespace Gtk

namespace tovra {

// Shows a widget kept out of its parent's show_all, with everything inside it.
void revealWidget(Gtk::Widget& widget);

class SignInTile : public Gtk::Box {
 public:
  ~SignInTile() override;

 protected:
  SignInTile(const IntegrationTileContext& context, const std::string& name, const char* icon, const std::string& title);

  virtual void refresh() = 0;

  template <typename P>
  void watch(const P& provider) {
    _subscriptions.push_back(container().listen(provider, [this](const auto&, const auto&) { _refreshSoon(); }));
  }

  ProviderContainer& container() const { return *_context.container; }
  const IntegrationTileContext& context() const { return _context; }

  void setSubtitle(const std::string& text);
  // A trailing button ("filled", "outlined" or "text"), hidden until shown by showTrailing.
  Gtk::Button* addTrailingButton(const std::string& label, const std::string& name, const char* styleClass);
  // Shows exactly one trailing control: one of the buttons or spinner().
  void showTrailing(Gtk::Widget* control);
  Gtk::Widget* spinner() const;
  // Below the title row; hidden until shown.
  Gtk::Box& secondRow() const { return *_secondRow; }

  bool busy() const { return _busy; }
  SignInSurface surface(std::string failureMessage);
  // Starts what `make` builds; see startSignInTask.
  void start(const std::function<Task<void>()>& make, const std::function<void()>& failed = nullptr) {
    startSignInTask(make, failed);
  }

 private:
  void _refreshSoon();

  IntegrationTileContext _context;
  std::vector<ProviderSubscription> _subscriptions;
  sigc::connection _pending;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  bool _busy = false;

  Gtk::Label* _subtitle = nullptr;
  Gtk::Box* _trailing = nullptr;
  Gtk::Spinner* _spinner = nullptr;
  std::vector<Gtk::Widget*> _trailingControls;
  Gtk::Box* _secondRow = nullptr;
};

}  // namespace tovra

// SyncTargetDialog: choosing the target (a repository, a board) that a tracker syncs both ways. It watches
// the member's target list: a spinner while it loads, "Error: …" when the read failed, the empty text, or
// one entry per target. Tapping an entry starts the choice and closes the dialog at once; Cancel closes it
// without a change.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "app/platform/state/provider_container.h"
#include "app/views/integrations/sync_target_content.h"

namespace Gtk {
class Box;
class Widget;
class Window;
}  // namespace Gtk

namespace tovra {

struct SyncTargetDialogSetup {
  std::string name;  // the dialog window's widget name
  std::string title;
  std::string hint;
  std::function<SyncTargetContent(ProviderContainer&)> content;
  // Starts choosing the entry at `index` of the list; does not wait.
  std::function<void(ProviderContainer&, std::size_t index)> select;
  std::function<ProviderSubscription(ProviderContainer&, std::function<void()> changed)> watch;
};

class SyncTargetDialog {
 public:
  SyncTargetDialog(Gtk::Widget& owner, ProviderContainer& container, SyncTargetDialogSetup setup);
  ~SyncTargetDialog();

  Gtk::Window* window() const { return _window.get(); }
  void close();

 private:
  void _fill();

  ProviderContainer& _container;
  SyncTargetDialogSetup _setup;
  std::unique_ptr<Gtk::Window> _window;
  Gtk::Box* _body = nullptr;
  ProviderSubscription _subscription;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tovra

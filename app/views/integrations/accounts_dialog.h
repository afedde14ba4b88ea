// AccountsDialog: the account list of a multi-account integration. One row per account (its address in
// bold; where the setup has a two-way switch, a Read & write / Read only switch; a remove button that acts
// at once), the empty text, an optional hint, Close, and the add button that runs the browser sign-in. The
// dialog's one flag, busy, disables the add button and puts a spinner in place of its icon; a dialog
// opened again starts idle. The rows follow the account provider while the dialog is open.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sigc++/connection.h>

#include "app/models/integration_account.h"
#include "app/platform/state/provider_container.h"
#include "app/views/integrations/account_addition_flow.h"
#include "app/views/integrations/integration_tile_context.h"

namespace Gtk {
class Box;
class Button;
class Image;
class Spinner;
class Widget;
class Window;
}  // namespace Gtk

namespace tovra {

struct AccountRows {
  std::vector<IntegrationAccount> accounts;
  std::optional<std::string> twoWayAccountId;
};

struct AccountsDialogSetup {
  std::string name;  // the window's widget name
  std::string title;
  std::string empty;
  std::optional<std::string> hint;
  std::string addLabel;
  std::string addKey;           // "google-calendar-add-account"
  std::string removeKeyPrefix;  // "google-account-remove-"
  std::string removeTooltip;
  std::string failure;                  // the failed addition's toast
  std::optional<std::string> switchKeyPrefix;  // "google-account-dual-sync-"; none: no switch
  std::function<AccountRows(ProviderContainer&)> read;
  std::function<ProviderSubscription(ProviderContainer&, std::function<void()> changed)> watch;
  std::function<AccountAdditionSteps(ProviderContainer&)> addition;
  std::function<Task<void>(ProviderContainer&, std::string accountId)> remove;
  // Switching a row on (the account id) or off (none).
  std::function<Task<void>(ProviderContainer&, std::optional<std::string> accountId)> setTwoWay;
};

class AccountsDialog {
 public:
  AccountsDialog(Gtk::Widget& owner, ProviderContainer& container, const IntegrationTileContext& context,
                 AccountsDialogSetup setup);
  ~AccountsDialog();

  Gtk::Window* window() const { return _window.get(); }
  void close();

 private:
  void _fillSoon();
  void _fill();
  void _setBusy(bool busy);

  ProviderContainer& _container;
  IntegrationTileContext _context;
  AccountsDialogSetup _setup;
  std::unique_ptr<Gtk::Window> _window;
  Gtk::Box* _rows = nullptr;
  Gtk::Button* _add = nullptr;
  Gtk::Image* _addIcon = nullptr;
  Gtk::Spinner* _addSpinner = nullptr;
  ProviderSubscription _subscription;
  sigc::connection _pending;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tovra

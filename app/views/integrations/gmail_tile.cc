// The Gmail tile: the number of connected accounts and the accounts dialog.
#include "app/views/integrations/gmail_tile.h"

#include <memory>
#include <string>

#include <gtkmm/button.h>

#include "app/i18n/locale_settings.h"
#include "app/providers/integrations/gmail_providers.h"
#include "app/views/integrations/accounts_dialog.h"
#include "app/views/integrations/sign_in_tile.h"

namespace tovra {
namespace {

AccountsDialogSetup gmailDialog() {
  const auto& i = t().integrations;
  AccountsDialogSetup setup;
  setup.name = "gmail-accounts-dialog";
  setup.title = i.gmail_accounts_dialog_title;
  setup.empty = i.gmail_accounts_empty;
  setup.addLabel = i.gmail_add_account_button;
  setup.addKey = "gmail-add-account";
  setup.removeKeyPrefix = "gmail-account-remove-";
  setup.removeTooltip = i.gmail_remove_account_tooltip;
  setup.failure = i.gmail_add_account_failed;
  setup.read = [](ProviderContainer& c) { return AccountRows{c.read(gmailAccountsProvider), std::nullopt}; };
  setup.watch = [](ProviderContainer& c, std::function<void()> changed) {
    return c.listen(gmailAccountsProvider, [changed](const auto&, const auto&) { changed(); });
  };
  setup.addition = [](ProviderContainer& c) {
    return accountAdditionStepsOf(c.read(gmailAccountsProvider.notifier()).shared_from_this());
  };
  setup.remove = [](ProviderContainer& c, std::string id) {
    return c.read(gmailAccountsProvider.notifier()).disconnectAccount(std::move(id));
  };
  return setup;
}

class GmailTile final : public SignInTile {
 public:
  explicit GmailTile(const IntegrationTileContext& context)
      : SignInTile(context, "gmail-tile", "mail-unread-symbolic", t().integrations.gmail_title) {
    _manage = addTrailingButton("", "gmail-manage", "filled");
    _manage->signal_clicked().connect([this] {
      _dialog.reset();
      _dialog = std::make_unique<AccountsDialog>(*this, container(), this->context(), gmailDialog());
    });
    showTrailing(_manage);
    watch(gmailAccountsProvider);
    refresh();
  }

 protected:
  void refresh() override {
    const int count = static_cast<int>(container().read(gmailAccountsProvider).size());
    const auto& i = t().integrations;
    setSubtitle(count == 0 ? i.gmail_subtitle : i.gmail_accounts_connected({.count = count}));
    _manage->set_label(count == 0 ? i.connect_button : i.gmail_manage_button);
  }

 private:
  Gtk::Button* _manage = nullptr;
  std::unique_ptr<AccountsDialog> _dialog;
};

}  // namespace

Gtk::Widget* makeGmailTile(const IntegrationTileContext& context) { return Gtk::make_managed<GmailTile>(context); }

}  // namespace tovra

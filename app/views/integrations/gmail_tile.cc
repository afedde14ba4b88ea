// The Gmail tile: the number of connected accounts and the accounts dialog.
#include <memory>
#include <string>

#include <gtkmm/button.h>

#include "app/i18n/locale_settings.h"
#include "app/providers/integrations/account_list_providers.h"
#include "app/views/integrations/accounts_dialog.h"
#include "app/views/integrations/sign_in_tile.h"
#include "app/views/integrations/sign_in_tiles.h"

namespace tovra {
namespace {

AccountsDialogSpec gmailDialog() {
  const auto& i = t().integrations;
  AccountsDialogSpec spec;
  spec.name = "gmail-accounts-dialog";
  spec.title = i.gmail_accounts_dialog_title;
  spec.empty = i.gmail_accounts_empty;
  spec.addLabel = i.gmail_add_account_button;
  spec.addKey = "gmail-add-account";
  spec.removeKeyPrefix = "gmail-account-remove-";
  spec.removeTooltip = i.gmail_remove_account_tooltip;
  spec.failure = i.gmail_add_account_failed;
  spec.read = [](ProviderContainer& c) { return AccountRows{c.read(gmailAccountsProvider), std::nullopt}; };
  spec.watch = [](ProviderContainer& c, std::function<void()> changed) {
    return c.listen(gmailAccountsProvider, [changed](const auto&, const auto&) { changed(); });
  };
  spec.addition = [](ProviderContainer& c) {
    return accountAdditionStepsOf(c.read(gmailAccountsProvider.notifier()).shared_from_this());
  };
  spec.remove = [](ProviderContainer& c, std::string id) {
    return c.read(gmailAccountsProvider.notifier()).disconnectAccount(std::move(id));
  };
  return spec;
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

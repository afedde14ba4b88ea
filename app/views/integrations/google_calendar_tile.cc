// The Google Calendar tile: the number of connected accounts and the accounts dialog with its two-way
// switch.
#include "app/views/integrations/google_calendar_tile.h"

#include <memory>
#include <string>

#include <gtkmm/button.h>

#include "app/i18n/locale_settings.h"
#include "app/providers/integrations/google_calendar_providers.h"
#include "app/views/integrations/accounts_dialog.h"
#include "app/views/integrations/sign_in_tile.h"

namespace tovra {
namespace {

AccountsDialogSetup googleCalendarDialog() {
  const auto& i = t().integrations;
  AccountsDialogSetup setup;
  setup.name = "google-calendar-accounts-dialog";
  setup.title = i.google_calendar_accounts_dialog_title;
  setup.empty = i.google_calendar_accounts_empty;
  setup.hint = i.google_calendar_dual_sync_hint;
  setup.addLabel = i.google_calendar_add_account_button;
  setup.addKey = "google-calendar-add-account";
  setup.removeKeyPrefix = "google-account-remove-";
  setup.removeTooltip = i.google_calendar_remove_account_tooltip;
  setup.failure = i.google_calendar_add_account_failed;
  setup.switchKeyPrefix = "google-account-dual-sync-";
  setup.read = [](ProviderContainer& c) {
    const GoogleAccountsState state = c.read(googleAccountsProvider);
    return AccountRows{state.accounts, state.primaryDualSyncAccountId};
  };
  setup.watch = [](ProviderContainer& c, std::function<void()> changed) {
    return c.listen(googleAccountsProvider, [changed](const auto&, const auto&) { changed(); });
  };
  setup.addition = [](ProviderContainer& c) {
    return accountAdditionStepsOf(c.read(googleAccountsProvider.notifier()).shared_from_this());
  };
  setup.remove = [](ProviderContainer& c, std::string id) {
    return c.read(googleAccountsProvider.notifier()).disconnectAccount(std::move(id));
  };
  setup.setTwoWay = [](ProviderContainer& c, std::optional<std::string> id) {
    GoogleAccountsNotifier& notifier = c.read(googleAccountsProvider.notifier());
    return id ? notifier.setPrimaryDualSyncAccount(std::move(*id)) : notifier.clearPrimaryDualSyncAccount();
  };
  return setup;
}

class GoogleCalendarTile final : public SignInTile {
 public:
  explicit GoogleCalendarTile(const IntegrationTileContext& context)
      : SignInTile(context, "google-calendar-tile", "x-office-calendar-symbolic", t().integrations.google_calendar_title) {
    _manage = addTrailingButton("", "google-calendar-manage", "filled");
    _manage->signal_clicked().connect([this] {
      _dialog.reset();
      _dialog = std::make_unique<AccountsDialog>(*this, container(), this->context(), googleCalendarDialog());
    });
    showTrailing(_manage);
    watch(googleAccountsProvider);
    refresh();
  }

 protected:
  void refresh() override {
    const int count = static_cast<int>(container().read(googleAccountsProvider).accounts.size());
    const auto& i = t().integrations;
    setSubtitle(count >= 1 ? i.google_calendar_accounts_connected({.count = count}) : i.google_calendar_subtitle);
    _manage->set_label(count >= 1 ? i.google_calendar_manage_button : i.connect_button);
  }

 private:
  Gtk::Button* _manage = nullptr;
  std::unique_ptr<AccountsDialog> _dialog;
};

}  // namespace

Gtk::Widget* makeGoogleCalendarTile(const IntegrationTileContext& context) {
  return Gtk::make_managed<GoogleCalendarTile>(context);
}

}  // namespace tovra

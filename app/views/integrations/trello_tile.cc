// The Trello tile: loopback sign-in in the browser, Disconnect, and the board that syncs both ways.
#include "app/views/integrations/trello_tile.h"

#include <memory>
#include <optional>
#include <string>

#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/integrations/trello_providers.h"
#include "app/services/integrations/trello_oauth_loopback.h"
#include "app/views/integrations/sync_target_dialog.h"
#include "app/views/integrations/sync_target_tile.h"
#include "app/views/integrations/trello_connect_flow.h"
#include "app/views/integrations/trello_sync_target_content.h"

namespace tovra {
namespace {

SyncTargetTileTexts trelloTexts() {
  const auto& i = t().integrations;
  return {"Trello",
          i.trello_subtitle,
          [](const std::string& name) { return t().integrations.trello_connected_as({.account = name}); },
          i.trello_connect_failed,
          i.trello_sync_target_unset,
          i.trello_sync_target_set,
          i.trello_sync_target_choose_button,
          i.trello_sync_target_change_button};
}

class TrelloTile final : public SyncTargetTile {
 public:
  explicit TrelloTile(const IntegrationTileContext& context)
      : SyncTargetTile(context, "trello", "view-dual-symbolic", trelloTexts()) {
    watch(trelloConnectionProvider);
    refresh();
  }

 protected:
  Shown read() const override {
    const TrelloConnectionState state = container().read(trelloConnectionProvider);
    return {state.status, state.accountName};
  }
  void watchTarget() override { watch(trelloDualSyncTargetProvider); }
  bool hasTarget() const override { return container().read(trelloDualSyncTargetProvider).has_value(); }

  Task<void> connectFlow(SignInSurface surface) override {
    std::shared_ptr<TrelloOAuthLoopback> loopback = container().read(trelloOAuthLoopbackProvider);
    std::shared_ptr<TrelloConnectionNotifier> notifier = container().read(trelloConnectionProvider.notifier()).shared_from_this();
    TrelloConnectSteps steps{[loopback] { return loopback->begin(); },
                             [notifier](std::string token) { return notifier->connect(std::move(token)); }};
    return connectTrello(std::move(steps), context().openUrl, std::move(surface));
  }

  Task<void> disconnect() override { return container().read(trelloConnectionProvider.notifier()).disconnect(); }

  void openTargetDialog() override {
    _dialog.reset();
    SyncTargetDialogSetup setup;
    setup.name = "trello-sync-target-dialog";
    setup.title = t().integrations.trello_sync_target_dialog_title;
    setup.hint = t().integrations.trello_sync_target_dialog_hint;
    setup.content = [](ProviderContainer& c) {
      return trelloSyncTargetContent(c.read(trelloSyncTargetsProvider), t().integrations.trello_sync_target_empty);
    };
    setup.select = [](ProviderContainer& c, std::size_t index) {
      const auto boards = c.read(trelloSyncTargetsProvider);
      if (!boards.hasValue() || index >= boards.requireValue().size()) return;
      auto chosen = boards.requireValue()[index];
      startSignInTask([&c, chosen] { return c.read(trelloDualSyncTargetProvider.notifier()).select(chosen); });
    };
    setup.watch = [](ProviderContainer& c, std::function<void()> changed) {
      return c.listen(trelloSyncTargetsProvider, [changed](const auto&, const auto&) { changed(); });
    };
    _dialog = std::make_unique<SyncTargetDialog>(*this, container(), std::move(setup));
  }

 private:
  std::unique_ptr<SyncTargetDialog> _dialog;
};

}  // namespace

Gtk::Widget* makeTrelloTile(const IntegrationTileContext& context) { return Gtk::make_managed<TrelloTile>(context); }

}  // namespace tovra

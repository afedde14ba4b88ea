// The GitHub tile: device-code sign-in, Disconnect, and the repository that syncs both ways.
#include "app/views/integrations/github_tile.h"

#include <memory>
#include <optional>
#include <string>

#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/integrations/github_providers.h"
#include "app/services/integrations/github_device_auth.h"
#include "app/views/integrations/github_connect_flow.h"
#include "app/views/integrations/github_device_code_dialog.h"
#include "app/views/integrations/github_sync_target_content.h"
#include "app/views/integrations/sync_target_dialog.h"
#include "app/views/integrations/sync_target_tile.h"

namespace tovra {
namespace {

SyncTargetTileTexts githubTexts() {
  const auto& i = t().integrations;
  return {"GitHub",
          i.github_subtitle,
          [](const std::string& name) { return t().integrations.github_connected_as({.username = name}); },
          i.github_connect_failed,
          i.github_sync_target_unset,
          i.github_sync_target_set,
          i.github_sync_target_choose_button,
          i.github_sync_target_change_button};
}

class GithubTile final : public SyncTargetTile {
 public:
  explicit GithubTile(const IntegrationTileContext& context)
      : SyncTargetTile(context, "github", "utilities-terminal-symbolic", githubTexts()) {
    watch(githubConnectionProvider);
    refresh();
  }

 protected:
  Shown read() const override {
    const GithubConnectionState state = container().read(githubConnectionProvider);
    return {state.status, state.accountName};
  }
  void watchTarget() override { watch(githubDualSyncTargetProvider); }
  bool hasTarget() const override { return container().read(githubDualSyncTargetProvider).has_value(); }

  Task<void> connectFlow(SignInSurface surface) override {
    std::shared_ptr<GithubDeviceAuth> auth = container().read(githubDeviceAuthProvider);
    std::shared_ptr<GithubConnectionNotifier> notifier = container().read(githubConnectionProvider.notifier()).shared_from_this();
    GithubConnectSteps steps;
    steps.begin = [auth] { return auth->begin(); };
    steps.showDialog = [this](PendingGithubAuthorization pending) {
      return showGithubDeviceCodeDialog(*this, std::move(pending), context());
    };
    steps.connect = [notifier](std::string token) { return notifier->connect(std::move(token)); };
    return connectGithub(std::move(steps), std::move(surface));
  }

  Task<void> disconnect() override { return container().read(githubConnectionProvider.notifier()).disconnect(); }

  void openTargetDialog() override {
    _dialog.reset();
    SyncTargetDialogSetup setup;
    setup.name = "github-sync-target-dialog";
    setup.title = t().integrations.github_sync_target_dialog_title;
    setup.hint = t().integrations.github_sync_target_dialog_hint;
    setup.content = [](ProviderContainer& c) {
      return githubSyncTargetContent(c.read(githubSyncTargetsProvider), t().integrations.github_sync_target_empty);
    };
    setup.select = [](ProviderContainer& c, std::size_t index) {
      const auto repositories = c.read(githubSyncTargetsProvider);
      if (!repositories.hasValue() || index >= repositories.requireValue().size()) return;
      auto chosen = repositories.requireValue()[index];
      startSignInTask([&c, chosen] { return c.read(githubDualSyncTargetProvider.notifier()).select(chosen); });
    };
    setup.watch = [](ProviderContainer& c, std::function<void()> changed) {
      return c.listen(githubSyncTargetsProvider, [changed](const auto&, const auto&) { changed(); });
    };
    _dialog = std::make_unique<SyncTargetDialog>(*this, container(), std::move(setup));
  }

 private:
  std::unique_ptr<SyncTargetDialog> _dialog;
};

}  // namespace

Gtk::Widget* makeGithubTile(const IntegrationTileContext& context) { return Gtk::make_managed<GithubTile>(context); }

}  // namespace tovra

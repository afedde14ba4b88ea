#include "app/services/shell/remote_config_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/shell/check_for_updates_and_notify.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

TEST(RemoteConfigService, InitialisesOnceAndTellsListeners) {
  testing::TempDir dir;
  auto preferences = PreferencesStore::open(dir / "preferences.json");
  RemoteConfigService service;
  int told = 0;
  const auto id = service.addListener([&] { ++told; });
  EXPECT_FALSE(service.isInitialized());

  runUntilComplete(service.initialize(*preferences));
  EXPECT_TRUE(service.isInitialized());
  EXPECT_EQ(service.preferences(), preferences.get());
  EXPECT_EQ(told, 1);
  runUntilComplete(service.initialize(*preferences));
  EXPECT_EQ(told, 1) << "a second initialisation does nothing";

  runUntilComplete(service.refresh());
  EXPECT_EQ(told, 2) << "a refresh fetches nothing but tells the listeners";
  service.removeListener(id);
  runUntilComplete(service.refresh());
  EXPECT_EQ(told, 2);
}

TEST(CheckForUpdatesAndNotify, SaysUpdatesAreNotCheckedHereOnlyWhileTheViewIsShown) {
  for (const bool mounted : {true, false}) {
    std::vector<std::string> toasts;
    UpdateCheckView view;
    view.isMounted = [mounted] { return mounted; };
    view.showInfoToast = [&toasts](const std::string& text) { toasts.push_back(text); };
    runUntilComplete(checkForUpdatesAndNotify(std::make_shared<RemoteConfigService>(), view));
    if (mounted)
      EXPECT_EQ(toasts, std::vector<std::string>{"Updates are not checked from within the app on this system."});
    else
      EXPECT_TRUE(toasts.empty());
  }
}

TEST(CheckForUpdatesAndNotify, AViewThatClosesDuringTheRefreshGetsNoToast) {
  bool shown = true;
  std::vector<std::string> toasts;
  // The view closes when the refresh tells its listeners, i.e. while the check is waiting for it.
  auto remoteConfig = std::make_shared<RemoteConfigService>();
  const auto id = remoteConfig->addListener([&] { shown = false; });
  UpdateCheckView view;
  view.isMounted = [&shown] { return shown; };
  view.showInfoToast = [&toasts](const std::string& text) { toasts.push_back(text); };
  runUntilComplete(checkForUpdatesAndNotify(remoteConfig, view));
  remoteConfig->removeListener(id);
  EXPECT_TRUE(toasts.empty());
}

}  // namespace
}  // namespace tovra

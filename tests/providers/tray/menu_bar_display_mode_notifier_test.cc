// The tray title's mode: read once from "menu_bar_display_mode" by name, stored only when it changes.
#include "app/providers/tray/menu_bar_display_mode_notifier.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/async/run_until_complete.h"
#include "app/platform/prefs/preferences_store.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

class MenuBarDisplayModeTest : public ::testing::Test {
 protected:
  std::optional<std::string> storedName() { return store->getString(MenuBarDisplayModeNotifier::kKey); }

  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> store = PreferencesStore::open(dir / "preferences.json");
};

TEST_F(MenuBarDisplayModeTest, TheStoredNameSelectsTheModeAndAnythingElseIsCurrentTask) {
  struct Case {
    std::optional<std::string> stored;
    MenuBarDisplayMode mode;
  };
  const Case cases[] = {
      {std::nullopt, MenuBarDisplayMode::currentTask},
      {"dailyHours", MenuBarDisplayMode::dailyHours},
      {"focusPercent", MenuBarDisplayMode::focusPercent},
      {"nextTask", MenuBarDisplayMode::nextTask},
      {"NextTask", MenuBarDisplayMode::currentTask},
      {"hours", MenuBarDisplayMode::currentTask},
      {"", MenuBarDisplayMode::currentTask},
  };
  for (const Case& c : cases) {
    if (c.stored)
      store->setString(MenuBarDisplayModeNotifier::kKey, *c.stored);
    else
      store->remove(MenuBarDisplayModeNotifier::kKey);
    EXPECT_EQ(MenuBarDisplayModeNotifier(*store).state(), c.mode) << c.stored.value_or("(absent)");
  }
}

TEST_F(MenuBarDisplayModeTest, SettingTheCurrentModeStoresNothing) {
  MenuBarDisplayModeNotifier notifier(*store);
  runUntilComplete(notifier.setMode(MenuBarDisplayMode::currentTask));
  EXPECT_EQ(storedName(), std::nullopt);

  runUntilComplete(notifier.setMode(MenuBarDisplayMode::focusPercent));
  EXPECT_EQ(notifier.state(), MenuBarDisplayMode::focusPercent);
  EXPECT_EQ(storedName(), "focusPercent");
}

}  // namespace
}  // namespace tovra

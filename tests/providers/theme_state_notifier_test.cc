#include "app/providers/theme_state_notifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/log/app_logger.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/platform/state/provider_container.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

class WarningLog {
 public:
  WarningLog() {
    AppLogger::setConsoleSink([this](AppLogger::Level level, const std::string& line, const std::string*) {
      if (level == AppLogger::Level::warning) lines.push_back(line);
    });
  }
  ~WarningLog() { AppLogger::setConsoleSink(nullptr); }
  std::vector<std::string> lines;
};

class ThemeStateNotifierTest : public ::testing::Test {
 protected:
  std::unique_ptr<PreferencesStore> openStore() { return PreferencesStore::open(dir / "preferences.json"); }
  static std::unique_ptr<ProviderContainer> containerWith(PreferencesStore& store) {
    return std::make_unique<ProviderContainer>(
        std::vector<Override>{themePreferencesProvider.overrideWithValue(&store)});
  }

  testing::TempDir dir;
};

TEST_F(ThemeStateNotifierTest, ReadsTheStoredChoiceWithUnknownNamesFallingBackToSystem) {
  struct Case {
    std::optional<std::string> platform, mode;
    DesktopThemeState want;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, {DesktopThemePlatform::system, ThemeMode::system}},
      {"macos", "dark", {DesktopThemePlatform::macos, ThemeMode::dark}},
      {"windows", "light", {DesktopThemePlatform::windows, ThemeMode::light}},
      {"linux", "system", {DesktopThemePlatform::linux, ThemeMode::system}},
      {"amiga", "dark", {DesktopThemePlatform::system, ThemeMode::dark}},    // unknown look
      {"macos", "Dark", {DesktopThemePlatform::macos, ThemeMode::system}},   // names are exact
      {"", "", {DesktopThemePlatform::system, ThemeMode::system}},
  };
  for (const auto& c : cases) {
    auto store = openStore();
    store->clear();
    if (c.platform) store->setString("desktop_theme_platform", *c.platform);
    if (c.mode) store->setString("desktop_theme_mode", *c.mode);
    auto container = containerWith(*store);
    EXPECT_EQ(container->read(themeStateProvider), c.want)
        << c.platform.value_or("<none>") << " / " << c.mode.value_or("<none>");
  }
}

TEST_F(ThemeStateNotifierTest, ChoiceChangesAtOnceAndReturnsAfterTheStoreIsReopened) {
  {
    auto store = openStore();
    auto container = containerWith(*store);
    std::vector<DesktopThemeState> seen;
    auto subscription = container->listen(themeStateProvider, [&](const DesktopThemeState&, const DesktopThemeState& next) {
      seen.push_back(next);
    });
    auto& notifier = container->read(themeStateProvider.notifier());
    runUntilComplete(notifier.setPlatform(DesktopThemePlatform::windows));
    runUntilComplete(notifier.setThemeMode(ThemeMode::dark));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (DesktopThemeState{DesktopThemePlatform::windows, ThemeMode::system}));
    EXPECT_EQ(seen[1], (DesktopThemeState{DesktopThemePlatform::windows, ThemeMode::dark}));
    EXPECT_EQ(store->getString("desktop_theme_platform"), "windows");
    EXPECT_EQ(store->getString("desktop_theme_mode"), "dark");
    runUntilComplete(store->flush());
  }
  auto reopened = openStore();
  auto container = containerWith(*reopened);
  EXPECT_EQ(container->read(themeStateProvider), (DesktopThemeState{DesktopThemePlatform::windows, ThemeMode::dark}));
}

TEST_F(ThemeStateNotifierTest, WithoutAStoreTheDefaultStaysAndEachFailureIsLogged) {
  WarningLog log;
  ProviderContainer container;  // no store given
  EXPECT_EQ(container.read(themeStateProvider), DesktopThemeState{});
  auto& notifier = container.read(themeStateProvider.notifier());
  runUntilComplete(notifier.setThemeMode(ThemeMode::light));
  runUntilComplete(notifier.setPlatform(DesktopThemePlatform::macos));
  // The new choice holds for this run even though it could not be kept.
  EXPECT_EQ(container.read(themeStateProvider), (DesktopThemeState{DesktopThemePlatform::macos, ThemeMode::light}));
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0].rfind("[ThemeStateNotifier] Error loading theme settings", 0), 0u) << log.lines[0];
  EXPECT_EQ(log.lines[1].rfind("[ThemeStateNotifier] Error saving theme mode setting", 0), 0u) << log.lines[1];
  EXPECT_EQ(log.lines[2].rfind("[ThemeStateNotifier] Error saving platform theme setting", 0), 0u) << log.lines[2];
}

TEST(DesktopThemeStateTest, CopyWithReplacesOnlyTheGivenFields) {
  const DesktopThemeState s{DesktopThemePlatform::macos, ThemeMode::dark};
  EXPECT_EQ(s.copyWith(), s);
  EXPECT_EQ(s.copyWith(ThemeMode::light), (DesktopThemeState{DesktopThemePlatform::macos, ThemeMode::light}));
  EXPECT_EQ(s.copyWith(std::nullopt, DesktopThemePlatform::linux),
            (DesktopThemeState{DesktopThemePlatform::linux, ThemeMode::dark}));
}

}  // namespace
}  // namespace tovra

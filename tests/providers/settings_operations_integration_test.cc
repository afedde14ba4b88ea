// The settings pages' operations through the provider graph: the storage choice and its confirmation,
// start at login when the autostart entry cannot be written, the tour replays, the account's profile.
#include "app/providers/settings_operations.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/providers/navigation_providers.h"
#include "app/providers/section_tour_notifier.h"
#include "app/providers/service_providers.h"
#include "app/providers/startup_at_login_notifier.h"
#include "app/providers/tour_completed_notifier.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using Pref = DataStoragePreference;

class SettingsOperationsTest : public testing::ProviderGraphTest {
 protected:
  SettingsOperationsTest() { configure(); }
  Pref storage() { return graph().read(dataPreferencesProvider).storagePreference; }
  void setStorage(Pref value) { runUntilComplete(graph().read(dataPreferencesProvider.notifier()).setStoragePreference(value)); }
};

TEST_F(SettingsOperationsTest, OnlyAnExplicitYesMovesIntoCloudSync) {
  struct Case { Pref from, to; std::optional<bool> answer; bool asked; Pref want; };
  const Case cases[] = {
      {Pref::offlineOnly, Pref::offlineOnly, std::nullopt, false, Pref::offlineOnly},
      {Pref::offlineOnly, Pref::cloudSync, false, true, Pref::offlineOnly},  // CANCEL or a click outside
      {Pref::offlineWithBackup, Pref::cloudSync, false, true, Pref::offlineWithBackup},
      {Pref::offlineWithBackup, Pref::cloudSync, true, true, Pref::cloudSync},
      {Pref::cloudSync, Pref::offlineOnly, std::nullopt, false, Pref::offlineOnly},
      {Pref::offlineOnly, Pref::offlineWithBackup, std::nullopt, false, Pref::offlineWithBackup},
  };
  for (const Case& c : cases) {
    setStorage(c.from);
    bool asked = false;
    auto confirm = [&asked, answer = c.answer.value_or(true)]() -> Task<bool> {
      asked = true;
      co_return answer;
    };
    runUntilComplete(selectStorage(graph(), c.to, confirm));
    EXPECT_EQ(asked, c.asked) << int(c.from) << " -> " << int(c.to);
    EXPECT_EQ(storage(), c.want) << int(c.from) << " -> " << int(c.to);
  }
}

// After the preferences file was lost the page shows the default, cloud sync. Picking it still tells the
// app the choice (which lets the held uploads go), once confirmed: the lost choice may have been offline.
TEST_F(SettingsOperationsTest, PickingAChoiceAfterItWasLostMakesItKnown) {
  struct Case { Pref to; std::optional<bool> answer; bool asked; bool known; };
  const Case cases[] = {
      {Pref::cloudSync, true, true, true},
      {Pref::cloudSync, false, true, false},
      {Pref::offlineOnly, std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    setStorage(Pref::cloudSync);
    preferences->remove(DataPreferences::kStoragePreferenceKey);
    DataPreferences::setLostAt(1);
    bool asked = false;
    auto confirm = [&asked, answer = c.answer.value_or(true)]() -> Task<bool> {
      asked = true;
      co_return answer;
    };
    runUntilComplete(selectStorage(graph(), c.to, confirm));
    EXPECT_EQ(asked, c.asked) << int(c.to);
    EXPECT_EQ(DataPreferences::isKnown(), c.known) << int(c.to);
    if (c.known) EXPECT_EQ(preferences->getString(DataPreferences::kStoragePreferenceKey), storageKeyOf(c.to));
  }
}

TEST_F(SettingsOperationsTest, AnAutostartEntryThatCannotBeWrittenGivesTheToastAndKeepsTheState) {
  testing::TempDir config;
  std::ofstream(config / "autostart") << "a file where the directory belongs";
  testing::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
  ASSERT_FALSE(graph().read(startupAtLoginProvider));

  const std::optional<ToastRequest> toast = runUntilComplete(changeStartAtLogin(graph(), true));

  ASSERT_TRUE(toast.has_value());
  EXPECT_EQ(toast->variant, AppToastVariant::error);
  EXPECT_EQ(toast->message,
            "Start at Login could not be changed: the autostart entry could not be written.");
  EXPECT_FALSE(graph().read(startupAtLoginProvider));
  EXPECT_FALSE(preferences->getBool(StartupAtLoginNotifier::kKey).value_or(false));
  EXPECT_TRUE(logs.has("[Settings] Could not change start at login"));
}

TEST_F(SettingsOperationsTest, ReplayingAScreensTourResetsItsFlagAndAsksForTheScreen) {
  struct Case { HelpTour tour; const NotifierProvider<SectionTourNotifier>* flag; std::optional<AppSection> shown; };
  const Case cases[] = {
      {HelpTour::reports, &reportsTourCompletedProvider, AppSection::reports},
      {HelpTour::categories, &categoriesTourCompletedProvider, AppSection::categories},
      {HelpTour::calendar, &calendarTourCompletedProvider, AppSection::calendar},
      {HelpTour::integrations, &integrationsTourCompletedProvider, AppSection::integrations},
      {HelpTour::settings, &preferencesTourCompletedProvider, std::nullopt},  // the settings are on show
  };
  for (const Case& c : cases) {
    runUntilComplete(graph().read(c.flag->notifier()).completeTour());
    graph().read(pendingNavigationProvider.notifier()).set(std::nullopt);
    runUntilComplete(replayTour(graph(), c.tour));
    EXPECT_FALSE(graph().read(*c.flag)) << helpTourLabel(c.tour);
    EXPECT_FALSE(preferences->containsKey(graph().read(c.flag->notifier()).key())) << helpTourLabel(c.tour);
    EXPECT_EQ(graph().read(pendingNavigationProvider), c.shown) << helpTourLabel(c.tour);
  }
  runUntilComplete(graph().read(tourCompletedProvider.notifier()).completeTour());
  runUntilComplete(replayTour(graph(), HelpTour::dashboard));
  EXPECT_FALSE(graph().read(tourCompletedProvider));
}

TEST(AccountProfile, InitialsAndNameFromTheSignedInUser) {
  auto user = [](std::optional<std::string> email, nlohmann::ordered_json metadata) {
    BackendUser u;
    u.id = "u1";
    u.email = std::move(email);
    u.userMetadata = std::move(metadata);
    return std::optional<BackendUser>(u);
  };
  struct Case { std::optional<BackendUser> user; std::string initials; std::optional<std::string> name; };
  const Case cases[] = {
      {user("ab@x.io", nlohmann::ordered_json::object()), "AB", std::nullopt},
      {user("a.b@x.io", {{"full_name", "  Ada Byron "}}), "A.", "Ada Byron"},
      {user("z9@x.io", {{"full_name", "   "}}), "Z9", std::nullopt},
      {user(std::nullopt, {{"full_name", 7}}), "U", std::nullopt},
      {std::nullopt, "U", std::nullopt},
  };
  for (const Case& c : cases) {
    const AccountProfile profile = accountProfileOf(c.user);
    EXPECT_EQ(profile.initials, c.initials);
    EXPECT_EQ(profile.fullName, c.name) << c.initials;
  }
}

}  // namespace
}  // namespace tovra

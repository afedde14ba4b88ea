// The exclusion dialogs' working lists: nothing stored before the first change, then the whole list
// every time, trimmed and without exact duplicates, and the tracking lists reloaded after each change.
#include "app/services/settings/exclusion_list_editor.h"

#include <gtest/gtest.h>

#include "app/core/async/run_until_complete.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/tracking/tracking_service.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using Strings = std::vector<std::string>;

class ExclusionListEditorTest : public ::testing::Test {
 protected:
  ExclusionListEditor editor(const std::string& key) {
    return ExclusionListEditor(*preferences, key, [this]() -> Task<void> {
      reloadedWith.push_back(preferences->getStringList(TrackingService::kExcludedAppsKey).value_or(Strings{"<absent>"}));
      co_return;
    });
  }

  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::vector<Strings> reloadedWith;  // the stored apps list at each reload
};

TEST_F(ExclusionListEditorTest, AFreshInstallListsTheDefaultsAndStoresNothing) {
  auto apps = editor(TrackingService::kExcludedAppsKey);
  EXPECT_EQ(apps.entries(), (Strings{"Keychain Access", "1Password", "LastPass", "Bitwarden", "System Settings",
                                     "System Preferences"}));
  auto domains = editor(TrackingService::kExcludedDomainsKey);
  EXPECT_EQ(domains.entries(),
            (Strings{"chase.com", "paypal.com", "bankofamerica.com", "wellsfargo.com", "accounts.google.com"}));
  EXPECT_FALSE(preferences->containsKey(TrackingService::kExcludedAppsKey));
  EXPECT_FALSE(preferences->containsKey(TrackingService::kExcludedDomainsKey));
  EXPECT_TRUE(reloadedWith.empty());
}

TEST_F(ExclusionListEditorTest, RemovingEveryEntryStoresAnEmptyListAndTheDefaultsNeverReturn) {
  auto apps = editor(TrackingService::kExcludedAppsKey);
  while (!apps.entries().empty()) runUntilComplete(apps.removeAt(0));
  EXPECT_EQ(preferences->getStringList(TrackingService::kExcludedAppsKey), Strings{});
  EXPECT_EQ(reloadedWith.size(), 6u);
  EXPECT_EQ(reloadedWith.back(), Strings{});  // stored before the reload
  EXPECT_TRUE(editor(TrackingService::kExcludedAppsKey).entries().empty());
}

TEST_F(ExclusionListEditorTest, AddsTrimmedIgnoresExactDuplicatesAndKeepsOtherCase) {
  preferences->setStringList(TrackingService::kExcludedAppsKey, {"Zoom"});
  auto apps = editor(TrackingService::kExcludedAppsKey);
  struct Step { std::string typed; ExclusionAdd want; };
  const Step steps[] = {
      {" Slack ", ExclusionAdd::added},
      {"Slack", ExclusionAdd::duplicate},
      {"slack", ExclusionAdd::added},
      {"  \t", ExclusionAdd::blank},
      {"https://bank.example/login", ExclusionAdd::added},  // stored as typed
  };
  for (const Step& step : steps) EXPECT_EQ(runUntilComplete(apps.add(step.typed)), step.want) << step.typed;
  const Strings want{"Zoom", "Slack", "slack", "https://bank.example/login"};
  EXPECT_EQ(apps.entries(), want);
  EXPECT_EQ(preferences->getStringList(TrackingService::kExcludedAppsKey), want);
  EXPECT_EQ(reloadedWith.size(), 3u);  // only the changes reload
}

}  // namespace
}  // namespace tovra

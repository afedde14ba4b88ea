// The backups in the provider graph: the destinations in their order, and a controller that shows the
// stored connections as soon as it is made.
#include "app/providers/backup_providers.h"

#include <gtest/gtest.h>

#include "app/platform/prefs/preferences_store.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/core_providers.h"
#include "tests/support/async_helpers.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

TEST(BackupProviders, TheControllerShowsTheStoredConnectionsOnceMade) {
  testing::TempDir home;
  testing::ScopedEnv homeVariable("HOME", home.path().string());  // no iCloud Drive here
  auto preferences = PreferencesStore::open(home / "preferences.json");
  auto credentials = std::make_shared<testing::FakeCredentialStore>();
  credentials->values()["onedrive_backup_token"] = "tok";
  preferences->setString("onedrive_backup_account_name", "Ada");
  preferences->setBool("icloud_backup_connected", true);
  ProviderContainer graph({sharedPreferencesProvider.overrideWithValue(preferences.get()),
                           credentialStoreProvider.overrideWithValue(std::shared_ptr<CredentialStore>(credentials))});

  std::vector<std::string> ids;
  for (const auto& destination : graph.read(backupDestinationsProvider)) ids.push_back(destination->providerId());
  EXPECT_EQ(ids, (std::vector<std::string>{"dropbox", "onedrive", "gdrive", "icloud"}));

  graph.read(backupControllerProvider);
  testing::settle();
  const BackupState state = graph.read(backupControllerProvider);
  EXPECT_EQ(state.of("onedrive"), (BackupDestinationState{true, "Ada", std::nullopt, false}));
  EXPECT_FALSE(state.of("dropbox").connected);
  EXPECT_FALSE(state.of("icloud").connected);
  EXPECT_EQ(state.destinations.size(), 4u);
}

}  // namespace
}  // namespace tovra

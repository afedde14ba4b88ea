#include "app/store/data_storage_preference.h"

#include <gtest/gtest.h>

#include "app/platform/prefs/preferences_store.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using Mode = DataStoragePreference;

TEST(DataStoragePreference, StorageKeysReadBackAndAnythingElseIsCloudSync) {
  struct Case {
    std::optional<std::string> stored;
    Mode want;
  };
  const Case cases[] = {
      {"offline_only", Mode::offlineOnly},
      {"offline_backup", Mode::offlineWithBackup},
      {"cloud_sync", Mode::cloudSync},
      {std::nullopt, Mode::cloudSync},
      {"offline", Mode::cloudSync},
      {"Offline_Only", Mode::cloudSync},
      {" offline_only", Mode::cloudSync},
      {"", Mode::cloudSync},
  };
  for (const auto& c : cases) EXPECT_EQ(dataStoragePreferenceFromStorageKey(c.stored), c.want) << c.stored.value_or("(none)");
  for (Mode m : {Mode::offlineOnly, Mode::offlineWithBackup, Mode::cloudSync})
    EXPECT_EQ(dataStoragePreferenceFromStorageKey(std::string(storageKeyOf(m))), m);
}

TEST(DataStoragePreference, InitializeFromPrefsSetsTheCurrentChoice) {
  testing::TempDir dir;
  auto prefs = PreferencesStore::open(dir / "preferences.json");
  struct Case {
    const char* name;
    void (*store)(PreferencesStore&);
    Mode want;
  };
  const Case cases[] = {
      {"missing", [](PreferencesStore& p) { p.remove("data_storage_preference"); }, Mode::cloudSync},
      {"offline only", [](PreferencesStore& p) { p.setString("data_storage_preference", "offline_only"); }, Mode::offlineOnly},
      {"with backup", [](PreferencesStore& p) { p.setString("data_storage_preference", "offline_backup"); }, Mode::offlineWithBackup},
      {"unknown", [](PreferencesStore& p) { p.setString("data_storage_preference", "offline"); }, Mode::cloudSync},
      {"not text", [](PreferencesStore& p) { p.setBool("data_storage_preference", true); }, Mode::cloudSync},
  };
  for (const auto& c : cases) {
    DataPreferences::setCurrent(Mode::offlineWithBackup == c.want ? Mode::cloudSync : Mode::offlineWithBackup);
    c.store(*prefs);
    DataPreferences::initializeFromPrefs(*prefs);
    EXPECT_EQ(DataPreferences::current(), c.want) << c.name;
  }
  DataPreferences::setCurrent(Mode::cloudSync);
}

// An unknown choice holds cloud sync, its default: it must not read as records going up.
TEST(DataStoragePreference, OnlyAKnownCloudSyncUploadsToTheCloud) {
  struct Case {
    Mode mode;
    bool known;
    bool uploads;
  };
  const Case cases[] = {
      {Mode::cloudSync, true, true},          {Mode::offlineOnly, true, false},
      {Mode::offlineWithBackup, true, false}, {Mode::cloudSync, false, false},
      {Mode::offlineOnly, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(storageKeyOf(c.mode)) + (c.known ? ", known" : ", unknown"));
    EXPECT_EQ(uploadsToCloud(c.mode, c.known), c.uploads);
    DataPreferences::setCurrent(c.mode);
    DataPreferences::setLostAt(c.known ? std::nullopt : std::optional<std::int64_t>(1));
    EXPECT_EQ(DataPreferences::uploadsToCloud(), c.uploads);
  }
  DataPreferences::setCurrent(Mode::cloudSync);
  DataPreferences::setLostAt(std::nullopt);
}

}  // namespace
}  // namespace tovra

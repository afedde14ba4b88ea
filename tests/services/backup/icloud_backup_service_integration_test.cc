// The iCloud destination over a temporary home directory: normally missing on Linux, so not connected.
#include "app/services/backup/icloud_backup_service.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/async/run_until_complete.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/backup/backup_exception.h"
#include "tests/support/async_helpers.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

class ICloudBackupTest : public ::testing::Test {
 protected:
  fs::path iCloudDrive() const { return home / "Library" / "Mobile Documents" / "com~apple~CloudDocs"; }
  fs::path folder() const { return iCloudDrive() / "Tovra Backups"; }

  testing::TempDir home;
  testing::ScopedEnv homeVariable{"HOME", home.path().string()};
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(home / "preferences.json");
  ICloudBackupService destination{*preferences};
};

TEST(ICloudDriveDirectory, IsUnderHomeOrAtTheRootWithoutOne) {
  {
    testing::ScopedEnv home("HOME", "/home/ada");
    EXPECT_EQ(ICloudBackupService::defaultICloudDriveDirectory(), "/home/ada/Library/Mobile Documents/com~apple~CloudDocs");
  }
  testing::ScopedEnv noHome("HOME", std::nullopt);
  EXPECT_EQ(ICloudBackupService::defaultICloudDriveDirectory(), "/Library/Mobile Documents/com~apple~CloudDocs");
}

TEST_F(ICloudBackupTest, WithoutTheICloudDriveDirectoryItIsNotConnectedAndRefusesUploads) {
  preferences->setBool("icloud_backup_connected", true);  // connected once, on a machine that had it
  EXPECT_FALSE(runUntilComplete(destination.isConnected()));
  EXPECT_FALSE(runUntilComplete(destination.connect("")));
  EXPECT_TRUE(runUntilComplete(destination.listBackups()).empty());

  const auto failure = testing::thrown<BackupException>(destination.uploadBackup("bytes", "b.sqlite"));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->type(), BackupErrorType::unauthorized);
  EXPECT_EQ(failure->message(), "iCloud Drive is not available on this machine");
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(ICloudBackupTest, WithTheDirectoryItStoresFilesAndListsThemNewestFirst) {
  fs::create_directories(iCloudDrive());
  EXPECT_TRUE(runUntilComplete(destination.connect("")));
  EXPECT_EQ(preferences->getBool("icloud_backup_connected"), true);
  EXPECT_TRUE(runUntilComplete(destination.isConnected()));
  EXPECT_EQ(destination.connectedAccountName(), std::nullopt);

  const std::string bytes("SQLite\0\xff", 8);
  const BackupEntry stored = runUntilComplete(destination.uploadBackup(bytes, "tovra_backup_20260105_070809.sqlite"));
  EXPECT_EQ(stored.id, (folder() / "tovra_backup_20260105_070809.sqlite").string());
  EXPECT_EQ(stored.name, "tovra_backup_20260105_070809.sqlite");
  {
    std::ofstream(folder() / "older.sqlite") << "old";
    fs::create_directory(folder() / "a directory");
  }
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(folder() / "older.sqlite", now - std::chrono::hours(48));
  fs::last_write_time(folder() / "tovra_backup_20260105_070809.sqlite", now - std::chrono::hours(1));
  fs::last_write_time(folder() / "a directory", now);

  const auto entries = runUntilComplete(destination.listBackups());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "tovra_backup_20260105_070809.sqlite");
  EXPECT_EQ(entries[1].name, "older.sqlite");
  EXPECT_GT(entries[0].storedAt, entries[1].storedAt);
  EXPECT_EQ(runUntilComplete(destination.downloadBackup(entries[0])), bytes);

  runUntilComplete(destination.disconnect());
  EXPECT_FALSE(preferences->containsKey("icloud_backup_connected"));
  EXPECT_FALSE(runUntilComplete(destination.isConnected()));
}

TEST_F(ICloudBackupTest, NamesAndEntriesStayInsideTheBackupFolder) {
  fs::create_directories(iCloudDrive());
  for (const char* name : {"../escape.sqlite", "..", ""}) {
    const auto failure = testing::thrown<BackupException>(destination.uploadBackup("x", name));
    ASSERT_TRUE(failure) << name;
    EXPECT_EQ(failure->type(), BackupErrorType::api);
  }
  EXPECT_FALSE(fs::exists(iCloudDrive() / "escape.sqlite"));

  std::ofstream(home / "secret.txt") << "not a backup";
  const BackupEntry outside{(home / "secret.txt").string(), "secret.txt", DateTime()};
  EXPECT_TRUE(testing::thrown<BackupException>(destination.downloadBackup(outside)));
}

}  // namespace
}  // namespace tovra

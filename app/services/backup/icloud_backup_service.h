// ICloudBackupService: backups in the folder "Tovra Backups" of the user's iCloud Drive as the desktop
// mirrors it under the home directory ($HOME/Library/Mobile Documents/com~apple~CloudDocs). No such
// mirror exists on Linux unless the user makes one, so normally it reports itself not connected.
//
// File-system work runs off the UI thread; its failures are BackupException of kind api.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/services/backup/backup_destination.h"

namespace tovra {

class PreferencesStore;

class ICloudBackupService final : public BackupDestination {
 public:
  static constexpr const char* kProviderId = "icloud";
  static constexpr const char* kConnectedKey = "icloud_backup_connected";
  static constexpr const char* kFolderName = "Tovra Backups";

  using DirectoryFunction = std::function<std::filesystem::path()>;
  // $HOME (empty when unset) followed by "/Library/Mobile Documents/com~apple~CloudDocs".
  static std::filesystem::path defaultICloudDriveDirectory();

  explicit ICloudBackupService(PreferencesStore& preferences, DirectoryFunction iCloudDriveDirectory = defaultICloudDriveDirectory);

  std::string providerId() const override { return kProviderId; }
  // True when connected once and the iCloud Drive directory exists now.
  Task<bool> isConnected() override;
  std::optional<std::string> connectedAccountName() const override { return std::nullopt; }
  // False when the iCloud Drive directory does not exist; otherwise makes the backup folder.
  Task<bool> connect(std::string token) override;
  Task<void> disconnect() override;
  // The files directly in the backup folder (directories skipped), by modification time, newest first.
  Task<std::vector<BackupEntry>> listBackups() override;
  // Unauthorized "iCloud Drive is not available on this machine" without the iCloud Drive directory.
  Task<BackupEntry> uploadBackup(std::string bytes, std::string fileName) override;
  // Only files of the backup folder.
  Task<std::string> downloadBackup(BackupEntry entry) override;

 private:
  std::filesystem::path _folder() const { return _iCloudDriveDirectory() / kFolderName; }

  PreferencesStore& _preferences;
  DirectoryFunction _iCloudDriveDirectory;
};

}  // namespace tovra

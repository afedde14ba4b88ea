// GoogleDriveBackupService: backups in the application data folder ("appDataFolder") of the user's
// Google Drive, which only this application sees.
#pragma once

#include <memory>
#include <string>

#include "app/services/backup/online_backup_destination.h"

namespace tovra {

class GoogleDriveBackupService final : public OnlineBackupDestination {
 public:
  static constexpr const char* kProviderId = "gdrive";
  static constexpr const char* kTokenKey = "gdrive_backup_token";
  static constexpr const char* kAccountNameKey = "gdrive_backup_account_name";
  static constexpr const char* kBoundary = "tovra_backup_boundary";

  // `apiUrl`: the Google Drive API base address; the configured one by default.
  GoogleDriveBackupService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                           std::string apiUrl = configuredApiUrl(),
                           std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>());
  static std::string configuredApiUrl();

  // The multipart/related upload body: the metadata part (name, parent folder), then the file bytes.
  static std::string multipartBody(const std::string& fileName, const std::string& bytes);

  // Every page of the listing.
  Task<std::vector<BackupEntry>> listBackups() override;
  Task<BackupEntry> uploadBackup(std::string bytes, std::string fileName) override;
  Task<std::string> downloadBackup(BackupEntry entry) override;

 protected:
  HttpRequest accountRequest() const override;
  std::optional<std::string> accountNameFrom(const nlohmann::json& answer) const override;

 private:
  std::string _apiUrl;
};

}  // namespace tovra

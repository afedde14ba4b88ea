// OneDriveBackupService: backups in the application folder ("special/approot") of the user's OneDrive,
// through the Microsoft Graph API.
#pragma once

#include <memory>
#include <string>

#include "app/services/backup/online_backup_destination.h"

namespace tovra {

class OneDriveBackupService final : public OnlineBackupDestination {
 public:
  static constexpr const char* kProviderId = "onedrive";
  static constexpr const char* kTokenKey = "onedrive_backup_token";
  static constexpr const char* kAccountNameKey = "onedrive_backup_account_name";

  // `graphUrl`: the Microsoft Graph API base address; the configured one by default.
  OneDriveBackupService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                        std::string graphUrl = configuredGraphUrl(),
                        std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>());
  static std::string configuredGraphUrl();

  // Every page of the folder listing (pages continue only on the Graph API's own origin); a folder
  // that does not exist yet (404) is empty.
  Task<std::vector<BackupEntry>> listBackups() override;
  Task<BackupEntry> uploadBackup(std::string bytes, std::string fileName) override;
  // The content is usually a redirect to a download host, which never sees the token.
  Task<std::string> downloadBackup(BackupEntry entry) override;

 protected:
  HttpRequest accountRequest() const override;
  std::optional<std::string> accountNameFrom(const nlohmann::json& answer) const override;

 private:
  std::string _graphUrl;
};

}  // namespace tovra

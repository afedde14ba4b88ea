// DropboxBackupService: backups in the folder "/tovra_backups" of the user's Dropbox, through the Dropbox
// API (account, listing) and its content API (upload, download).
#pragma once

#include <memory>
#include <string>

#include "app/services/backup/online_backup_destination.h"

namespace tovra {

class DropboxBackupService final : public OnlineBackupDestination {
 public:
  static constexpr const char* kProviderId = "dropbox";
  static constexpr const char* kTokenKey = "dropbox_backup_token";
  static constexpr const char* kAccountNameKey = "dropbox_backup_account_name";
  static constexpr const char* kFolder = "/tovra_backups";

  struct Endpoints {
    std::string api;      // e.g. "https://api.dropboxapi.com"
    std::string content;  // e.g. "https://content.dropboxapi.com"
  };
  // The configured base addresses.
  static Endpoints configuredEndpoints();

  DropboxBackupService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                       Endpoints endpoints = configuredEndpoints(),
                       std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>());

  // Every page of the folder listing; a folder that does not exist yet (409) is empty.
  Task<std::vector<BackupEntry>> listBackups() override;
  // Overwrites a file of the same name.
  Task<BackupEntry> uploadBackup(std::string bytes, std::string fileName) override;
  Task<std::string> downloadBackup(BackupEntry entry) override;

 protected:
  HttpRequest accountRequest() const override;
  std::optional<std::string> accountNameFrom(const nlohmann::json& answer) const override;

 private:
  Endpoints _endpoints;
};

}  // namespace tovra

// BackupDestination: one place outside the machine's application data that keeps copies of the records
// database. The backup service and the controller treat all destinations alike through this interface.
//
// Failures are BackupException (kind api, offline or unauthorized), except an answer that is not the
// expected JSON, which fails with the decoding error. UI thread only; two operations on one destination
// may run at the same time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/services/backup/backup_entry.h"

namespace tovra {

class BackupDestination {
 public:
  virtual ~BackupDestination() = default;

  // "dropbox", "gdrive", "onedrive" or "icloud".
  virtual std::string providerId() const = 0;
  virtual Task<bool> isConnected() = 0;
  // The account label kept at the last connect, or none.
  virtual std::optional<std::string> connectedAccountName() const = 0;
  // Tries the token (ignored where the destination needs none); true when connected.
  virtual Task<bool> connect(std::string token) = 0;
  virtual Task<void> disconnect() = 0;
  // Newest first.
  virtual Task<std::vector<BackupEntry>> listBackups() = 0;
  virtual Task<BackupEntry> uploadBackup(std::string bytes, std::string fileName) = 0;
  virtual Task<std::string> downloadBackup(BackupEntry entry) = 0;
};

}  // namespace tovra

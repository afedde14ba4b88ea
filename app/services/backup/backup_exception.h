// BackupException: why a backup destination or the backup service refused. The kind tells the caller
// what to do about it (reconnect, retry when online, sign in with the backup's account, update Tovra, or
// show the service's refusal).
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace tovra {

enum class BackupErrorType {
  api,           // the service or the file system refused
  offline,       // no answer came (network failure)
  unauthorized,  // not connected, or access withdrawn
  otherAccount,  // a backup to restore holds only another account's records
  notRecordsDatabase,  // a backup to restore is no Tovra database this version can use
  newerVersion,        // a backup to restore was made by a newer version of Tovra
};

// "api", "offline", "unauthorized", "otherAccount", "notRecordsDatabase", "newerVersion".
const char* backupErrorTypeName(BackupErrorType type);

class BackupException : public std::runtime_error {
 public:
  BackupException(BackupErrorType type, std::string message);

  BackupErrorType type() const noexcept { return _type; }
  const std::string& message() const noexcept { return _message; }
  // "BackupException(<kind>): <message>"; what() gives the same.
  std::string toString() const { return what(); }

 private:
  BackupErrorType _type;
  std::string _message;
};

// Whether `failure` is a BackupException of that kind (false for none or any other failure).
bool isBackupFailure(const std::exception_ptr& failure, BackupErrorType type);

}  // namespace tovra

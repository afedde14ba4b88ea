#include "app/services/backup/backup_exception.h"

#include <utility>

namespace tovra {

const char* backupErrorTypeName(BackupErrorType type) {
  switch (type) {
    case BackupErrorType::api: return "api";
    case BackupErrorType::offline: return "offline";
    case BackupErrorType::unauthorized: return "unauthorized";
    case BackupErrorType::otherAccount: return "otherAccount";
    case BackupErrorType::notRecordsDatabase: return "notRecordsDatabase";
    case BackupErrorType::newerVersion: return "newerVersion";
  }
  return "api";
}

BackupException::BackupException(BackupErrorType type, std::string message)
    : std::runtime_error(std::string("BackupException(") + backupErrorTypeName(type) + "): " + message),
      _type(type),
      _message(std::move(message)) {}

bool isBackupFailure(const std::exception_ptr& failure, BackupErrorType type) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const BackupException& e) {
    return e.type() == type;
  } catch (...) {
    return false;
  }
}

}  // namespace tovra

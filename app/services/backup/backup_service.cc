#include "app/services/backup/backup_service.h"

#include <utility>

#include "app/core/async/worker.h"
#include "app/core/log/app_logger.h"
#include "app/platform/prefs/atomic_file.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/database_snapshot.h"
#include "app/services/backup/pending_restore.h"
#include "app/services/backup/records_database_check.h"
#include "app/store/database_files.h"
#include "app/store/records_database.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

// The staged file is written whole under a temp name and checked before it takes the staged name, so a
// half-written or unusable download never waits for the next start.
std::optional<std::string> stage(const fs::path& directory, const std::string& bytes) {
  const fs::path candidate = directory / "tovra_restore_download.sqlite";
  if (std::optional<std::string> failed = writeFileAtomically(candidate, bytes, 0600))
    throw BackupException(BackupErrorType::api, "Cannot write the restored backup: " + *failed);
  try {
    std::optional<std::string> fault = recordsDatabaseFault(candidate);
    removeDatabaseSideFiles(candidate);
    if (fault) {
      fs::remove(candidate);
      return fault;
    }
    fs::rename(candidate, directory / kPendingRestoreFileName);
  } catch (const fs::filesystem_error& e) {
    // The check's scratch copy or the rename (a full disk): the restore is refused like a failed write.
    try {
      removeDatabaseFiles(candidate);
    } catch (const fs::filesystem_error&) {
    }
    throw BackupException(BackupErrorType::api, "Cannot stage the restored backup: " + e.code().message());
  }
  return std::nullopt;
}

}  // namespace

BackupService::BackupService(PreferencesStore& preferences, DirectoryFunction databasesDirectory,
                             OpenDatabaseFunction openDatabase)
    : _preferences(preferences),
      _databasesDirectory(std::move(databasesDirectory)),
      _openDatabase(std::move(openDatabase)) {}

std::string BackupService::backupFileName(DateTime localTime) {
  return "tovra_backup_" + compactLocalStamp(localTime) + ".sqlite";
}

Task<BackupEntry> BackupService::backupNow(std::shared_ptr<BackupDestination> destination) {
  const fs::path file = _databasesDirectory() / kRecordsDatabaseFileName;
  auto exists = [file] { return fs::exists(file); };
  if (!co_await onWorker(std::move(exists)))
    throw BackupException(BackupErrorType::api, "No local database exists yet — nothing to back up");

  const DateTime now = DateTime::now();
  std::shared_ptr<sqlite::Database> open = _openDatabase ? _openDatabase() : nullptr;
  std::string bytes = co_await snapshotDatabase(std::move(open), file);
  std::string name = backupFileName(now);
  BackupEntry stored = co_await destination->uploadBackup(std::move(bytes), std::move(name));
  _preferences.setString(kLastRunKeyPrefix + destination->providerId(), now.toLocal().toIso8601String());
  co_return stored;
}

Task<BackupEntry> BackupService::restoreLatest(std::shared_ptr<BackupDestination> destination) {
  std::vector<BackupEntry> entries = co_await destination->listBackups();
  if (entries.empty()) throw BackupException(BackupErrorType::api, "The destination holds no backups to restore");
  BackupEntry newest = entries.front();
  std::string bytes = co_await destination->downloadBackup(newest);

  const fs::path directory = _databasesDirectory();
  auto write = [directory, bytes = std::move(bytes)] { return stage(directory, bytes); };
  if (std::optional<std::string> fault = co_await onWorker(std::move(write))) {
    AppLogger::warning(kTag, "Downloaded backup " + newest.name + " not staged", *fault);
    throw BackupException(BackupErrorType::api, "The newest backup is not a Tovra database this version can restore");
  }
  co_return newest;
}

Task<bool> BackupService::applyPendingRestore(fs::path databasesDirectory) {
  const DateTime now = DateTime::now();
  auto apply = [databasesDirectory, now] {
    // Copies of a check whose process died during it: nobody else would ever remove them.
    const int leftovers = removeLeftoverScratchCopies(databasesDirectory);
    return std::make_pair(leftovers, applyPendingRestoreFiles(databasesDirectory, now));
  };
  const std::pair<int, PendingRestoreOutcome> done = co_await onWorker(std::move(apply));
  const int leftovers = done.first;
  const PendingRestoreOutcome& outcome = done.second;
  if (leftovers > 0)
    AppLogger::info(kTag, "Removed " + std::to_string(leftovers) + " scratch copies left by an interrupted restore check");
  if (outcome.kind == PendingRestoreOutcome::Kind::rejected) {
    AppLogger::warning(kTag, "Pending backup restore rejected and kept as " + outcome.rejectedAs.filename().string() +
                                 "; the current database stays",
                       outcome.reason);
  }
  co_return outcome.kind == PendingRestoreOutcome::Kind::applied;
}

std::optional<DateTime> BackupService::lastBackupAt(const std::string& providerId) const {
  std::optional<std::string> stored = _preferences.getString(kLastRunKeyPrefix + providerId);
  if (!stored) return std::nullopt;
  return DateTime::tryParse(*stored);
}

}  // namespace tovra

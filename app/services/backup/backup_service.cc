#include "app/services/backup/backup_service.h"

#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/worker.h"
#include "app/core/log/app_logger.h"
#include "app/core/sqlite/sqlite.h"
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

// Why a download was not staged.
struct StagingRefusal {
  BackupErrorType type;
  std::string reason;  // for the log
};

// The download is written whole under a name of its own and checked before it takes the staged name, so
// a half-written or unusable download never waits for the next start, and two restores at once never
// check or move each other's bytes.
std::optional<StagingRefusal> stage(const fs::path& directory, const std::string& bytes,
                                    const std::optional<std::string>& userId) {
  try {
    ScratchFile candidate(directory);
    if (std::optional<std::string> failed = writeFileAtomically(candidate.path(), bytes, 0600))
      throw BackupException(BackupErrorType::api, "Cannot write the restored backup: " + *failed);
    std::optional<RecordsDatabaseFault> fault = recordsDatabaseFault(candidate.path());
    RecordsOwnership owners = RecordsOwnership::none;
    try {
      if (!fault) owners = recordsOwnership(candidate.path(), userId);
    } catch (const sqlite::Error& e) {
      fault = RecordsDatabaseFault{RecordsDatabaseFault::Kind::notRecordsDatabase,
                                   std::string("it cannot be read (") + e.what() + ")"};
    }
    removeDatabaseSideFiles(candidate.path());
    if (fault) {
      const bool newer = fault->kind == RecordsDatabaseFault::Kind::newerVersion;
      return StagingRefusal{newer ? BackupErrorType::newerVersion : BackupErrorType::notRecordsDatabase, fault->reason};
    }
    // The swap would leave the screens empty and the user's own records only in the kept copy.
    if (owners == RecordsOwnership::othersOnly)
      return StagingRefusal{BackupErrorType::otherAccount, "its records are all another account's"};
    // Before the file takes the staged name: a staged file never carries an earlier restore's owner.
    recordStagedRestoreOwner(directory, userId);
    candidate.moveTo(directory / kPendingRestoreFileName);
  } catch (const fs::filesystem_error& e) {
    // The download's file, the check's scratch copy or the rename (a full disk): refused like a failed
    // write. Whatever was made is gone with the scratch file.
    throw BackupException(BackupErrorType::api, "Cannot stage the restored backup: " + e.code().message());
  }
  return std::nullopt;
}

// Whether `file` is there, asked on a worker; one that cannot be looked at counts as not there.
Task<bool> fileThere(fs::path file) {
  auto there = [file = std::move(file)] {
    std::error_code ignored;
    return fs::exists(file, ignored);
  };
  co_return co_await onWorker(std::move(there));
}

}  // namespace

BackupService::BackupService(PreferencesStore& preferences, DirectoryFunction databasesDirectory,
                             OpenDatabaseFunction openDatabase, CurrentUserFunction currentUserId)
    : _preferences(preferences),
      _databasesDirectory(std::move(databasesDirectory)),
      _openDatabase(std::move(openDatabase)),
      _currentUserId(std::move(currentUserId)) {}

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
  std::string bytes = co_await snapshotDatabase(std::move(open), file, now);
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
  std::optional<std::string> userId = _currentUserId ? _currentUserId() : std::nullopt;
  auto write = [directory, bytes = std::move(bytes), userId] { return stage(directory, bytes, userId); };
  if (std::optional<StagingRefusal> refused = co_await onWorker(std::move(write))) {
    AppLogger::warning(kTag, "Downloaded backup " + newest.name + " not staged", refused->reason);
    switch (refused->type) {
      case BackupErrorType::otherAccount:
        throw BackupException(refused->type, "The newest backup holds only another account's records");
      case BackupErrorType::newerVersion:
        throw BackupException(refused->type, "The newest backup was made by a newer version of Tovra");
      default:
        throw BackupException(refused->type, "The newest backup is not a Tovra database this version can restore");
    }
  }
  co_return newest;
}

Task<PendingRestoreOutcome::Kind> BackupService::applyPendingRestore(fs::path databasesDirectory,
                                                                     PendingRestoreStart start) {
  using Kind = PendingRestoreOutcome::Kind;
  const DateTime now = DateTime::now();
  auto staged = [databasesDirectory] { return fs::exists(databasesDirectory / kPendingRestoreFileName); };
  // The credential store is asked only when there is something to decide.
  std::optional<std::string> user;
  bool userUnknown = false;
  if (start.signedInUser && co_await onWorker(std::move(staged))) {
    Captured<std::optional<std::string>> signedIn = co_await captureFailure(start.signedInUser());
    userUnknown = signedIn.failure != nullptr;
    if (signedIn.value) user = *signedIn.value;
  }
  auto apply = [databasesDirectory, now, user, wait = start.holderWait] {
    // Copies of a check whose process died during it: nobody else would ever remove them.
    const int leftovers = removeLeftoverScratchCopies(databasesDirectory);
    return std::make_pair(leftovers, applyPendingRestoreFiles(databasesDirectory, now, user, wait));
  };
  std::pair<int, PendingRestoreOutcome> done = co_await onWorker(std::move(apply));
  const int leftovers = done.first;
  PendingRestoreOutcome& outcome = done.second;
  // Kept all the same, but the user may well be signed in: the start says so rather than "sign in".
  if (userUnknown && outcome.kind == Kind::awaitingOwner) {
    outcome.kind = Kind::ownerUnknown;
    outcome.reason = "who is signed in could not be read";
  }
  if (leftovers > 0)
    AppLogger::info(kTag, "Removed " + std::to_string(leftovers) + " scratch copies left by an interrupted restore check");
  switch (outcome.kind) {
    case Kind::rejected:
      AppLogger::warning(kTag, "Pending backup restore rejected and kept as " + outcome.rejectedAs.filename().string() +
                                   "; the current database stays",
                         outcome.reason);
      break;
    case Kind::postponed:
      AppLogger::warning(kTag, "Pending backup restore postponed; the next start applies it", outcome.reason);
      break;
    case Kind::awaitingOwner:
    case Kind::ownerUnknown:
      AppLogger::info(kTag, "Pending backup restore kept until its account signs in (" + outcome.reason + ")");
      break;
    case Kind::discarded:
      AppLogger::warning(kTag, "Pending backup restore discarded; the current database stays", outcome.reason);
      break;
    case Kind::none:
    case Kind::applied:
      break;
  }
  co_return outcome.kind;
}

Task<bool> BackupService::discardStagedRestoreUnlessOwnedBy(std::optional<std::string> user) {
  struct Done {
    bool discarded = false;
    bool staged = false;  // afterwards
    std::string reason;
  };
  auto discard = [directory = _databasesDirectory(), user]() -> Done {
    const fs::path pending = directory / kPendingRestoreFileName;
    try {
      std::optional<std::string> reason = tovra::discardStagedRestoreUnlessOwnedBy(directory, user);
      return {reason.has_value(), fs::exists(pending), reason.value_or("")};
    } catch (const std::exception& e) {
      std::error_code ignored;
      return {false, fs::exists(pending, ignored), e.what()};
    }
  };
  const Done done = co_await onWorker(std::move(discard));
  if (done.discarded) AppLogger::warning(kTag, "Staged backup restore discarded", done.reason);
  else if (!done.reason.empty()) AppLogger::warning(kTag, "Could not discard the staged backup restore", done.reason);
  co_return done.staged;
}

Task<bool> BackupService::restoreStaged() { return fileThere(_databasesDirectory() / kPendingRestoreFileName); }

Task<bool> BackupService::appliedRestoreUntold(fs::path databasesDirectory) {
  return fileThere(databasesDirectory / kRestoreAppliedUntoldFileName);
}

Task<void> BackupService::appliedRestoreTold() {
  auto told = [directory = _databasesDirectory()] {
    std::error_code failed;
    fs::remove(directory / kRestoreAppliedUntoldFileName, failed);
    return failed ? failed.message() : std::string();
  };
  const std::string failed = co_await onWorker(std::move(told));
  if (!failed.empty()) AppLogger::warning(kTag, "Could not note the applied backup restore as told", failed);
}

std::optional<DateTime> BackupService::lastBackupAt(const std::string& providerId) const {
  std::optional<std::string> stored = _preferences.getString(kLastRunKeyPrefix + providerId);
  if (!stored) return std::nullopt;
  return DateTime::tryParse(*stored);
}

}  // namespace tovra

// BackupService: copies the records database to a backup destination under a time-stamped name, and
// stages the newest backup of a destination as the database of the next start.
//
//   BackupEntry stored = co_await service.backupNow(destination);
//   co_await service.restoreLatest(destination);        // applied at the next start
//
// A backup is a consistent copy made by SQLite (see database_snapshot.h), not the bytes of the open
// file. A restore never touches the open database: it writes "tovra_restore_pending.sqlite" next to it,
// and applyPendingRestore, called before the database opens (at start-up, or when the run reopens the
// repository), checks that file and swaps it in (see pending_restore.h). UI thread; the disk work runs on
// workers.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/sqlite/database.h"
#include "app/core/time/date_time.h"
#include "app/services/backup/backup_destination.h"
#include "app/services/backup/pending_restore.h"

namespace tovra {

class PreferencesStore;

// What a start knows when it swaps a staged restore in.
struct PendingRestoreStart {
  // The account signed in at this start, asked only when a restore is staged; none: nobody. It throws
  // when that cannot be read. Null: nobody.
  std::function<Task<std::optional<std::string>>()> signedInUser;
  // How long to wait for another process to close the records database.
  std::chrono::milliseconds holderWait{0};
};

class BackupService {
 public:
  static constexpr const char* kTag = "BackupService";
  // Followed by the provider id: the local time of the last successful backup there, ISO-8601 without
  // an offset.
  static constexpr const char* kLastRunKeyPrefix = "backup_last_run_";

  using DirectoryFunction = std::function<std::filesystem::path()>;
  // The records database while it is open (backups copy it on its own worker), or null.
  using OpenDatabaseFunction = std::function<std::shared_ptr<sqlite::Database>()>;
  // The id of the signed-in user at the moment of the call, or none. Null: nobody is signed in.
  using CurrentUserFunction = std::function<std::optional<std::string>()>;

  BackupService(PreferencesStore& preferences, DirectoryFunction databasesDirectory,
                OpenDatabaseFunction openDatabase = nullptr, CurrentUserFunction currentUserId = nullptr);

  // Uploads a copy of the records database as backupFileName(now), its running session ended at now in
  // the copy, and remembers when. Fails api "No local database exists yet — nothing to back up" without a
  // database file; a destination's failure passes unchanged and leaves the remembered time as it was.
  Task<BackupEntry> backupNow(std::shared_ptr<BackupDestination> destination);
  // Downloads the newest backup (whatever its name) and stages it for the next start, recorded as the
  // signed-in user's. Fails api "The destination holds no backups to restore" when there is none;
  // newerVersion or notRecordsDatabase when the download would be rejected at start-up anyway; and
  // otherAccount when its records carry user ids and none is the signed-in user's (a backup without
  // such records is staged). Each download is written under a name of its own, so restores from two
  // destinations at once each check and stage their own bytes; the last to finish is the one staged.
  Task<BackupEntry> restoreLatest(std::shared_ptr<BackupDestination> destination);
  // Swaps a staged restore in (see applyPendingRestoreFiles) and logs what became of it: rejected,
  // postponed, kept for its account (ownerUnknown rather than awaitingOwner when who is signed in could
  // not be read) or discarded. Call before anything opens the records database.
  static Task<PendingRestoreOutcome::Kind> applyPendingRestore(std::filesystem::path databasesDirectory,
                                                               PendingRestoreStart start = {});
  // Removes a staged restore that does not belong to `user` (none: a sign-out removes any), with a log
  // line. True when a restore stays staged for `user`. Never throws for the files.
  Task<bool> discardStagedRestoreUnlessOwnedBy(std::optional<std::string> user);
  // True when a restore is staged, whoever's it is.
  Task<bool> restoreStaged();
  // Whether a restore applied in `databasesDirectory` has not been told yet (see pending_restore.h).
  static Task<bool> appliedRestoreUntold(std::filesystem::path databasesDirectory);
  // The applied restore has been told: no start tells it again.
  Task<void> appliedRestoreTold();
  // The remembered time of the last backup to that destination, or none.
  std::optional<DateTime> lastBackupAt(const std::string& providerId) const;

  // "tovra_backup_<yyyyMMdd>_<HHmmss>.sqlite" of the local time.
  static std::string backupFileName(DateTime localTime);

 private:
  PreferencesStore& _preferences;
  DirectoryFunction _databasesDirectory;
  OpenDatabaseFunction _openDatabase;
  CurrentUserFunction _currentUserId;
};

}  // namespace tovra

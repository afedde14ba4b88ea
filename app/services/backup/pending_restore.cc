#include "app/services/backup/pending_restore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "app/core/sqlite/sqlite.h"
#include "app/platform/prefs/atomic_file.h"
#include "app/services/backup/records_database_check.h"
#include "app/store/database_files.h"
#include "app/store/one_time_reset.h"
#include "app/store/records_database.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

fs::path freeRejectedName(const fs::path& directory, DateTime now) {
  const std::string stem = "tovra_restore_rejected-" + compactLocalStamp(now);
  fs::path candidate = directory / (stem + ".sqlite");
  for (int n = 2; fs::exists(candidate); ++n) candidate = directory / (stem + "-" + std::to_string(n) + ".sqlite");
  return candidate;
}

fs::path ownerRecord(const fs::path& directory) { return directory / kPendingRestoreOwnerFileName; }

std::optional<std::string> recordedOwner(const fs::path& directory) {
  std::ifstream in(ownerRecord(directory));
  std::string owner;
  if (!in || !std::getline(in, owner) || owner.empty()) return std::nullopt;
  return owner;
}

enum class Belonging { toUser, nobodySignedIn, toAnother };

// `pending` has passed the check when no owner is recorded: its records are read then. Throws
// sqlite::Error when they cannot be.
Belonging belonging(const fs::path& directory, const fs::path& pending, const std::optional<std::string>& user) {
  const std::optional<std::string> owner = recordedOwner(directory);
  if (owner) {
    if (!user) return Belonging::nobodySignedIn;
    return *owner == *user ? Belonging::toUser : Belonging::toAnother;
  }
  if (recordsOwnership(pending, user) != RecordsOwnership::othersOnly) return Belonging::toUser;
  return user ? Belonging::toAnother : Belonging::nobodySignedIn;
}

void discard(const fs::path& directory) {
  removeDatabaseFiles(directory / kPendingRestoreFileName);
  std::error_code ignored;
  fs::remove(ownerRecord(directory), ignored);
  syncDirectory(directory);
}

// Whether another process still has `current` open after waiting up to `wait` for it to close. The
// clock is the machine's: the other copy closes in real time, whatever the Scheduler says.
bool heldBeyond(const fs::path& current, std::chrono::milliseconds wait, std::chrono::milliseconds poll) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // No wait inside the check: this process holds no connection (a start has opened none yet, a swap in
  // the run closed its repository first), so whoever holds it is another copy of Tovra, and a lock taken
  // the moment its write ends would let the swap go on under it.
  while (inspectRecordsDatabase(current, std::chrono::milliseconds(0)) == RecordsDatabaseAge::busy) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= decltype(left)::zero()) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(poll, left));
  }
  return false;
}

}  // namespace

std::string compactLocalStamp(DateTime time) {
  const CivilFields f = time.toLocal().fields();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  return text;
}

PendingRestoreOutcome applyPendingRestoreFiles(const fs::path& directory, DateTime now,
                                               const std::optional<std::string>& signedInUser,
                                               std::chrono::milliseconds holderWait, std::chrono::milliseconds poll) {
  using Kind = PendingRestoreOutcome::Kind;
  const fs::path pending = directory / kPendingRestoreFileName;
  if (!fs::exists(pending)) {
    // The record of a restore applied or discarded by a run that stopped before removing it.
    std::error_code ignored;
    fs::remove(ownerRecord(directory), ignored);
    return {};
  }

  // Another account's file is never read, not even by the check.
  const bool ownerRecorded = recordedOwner(directory).has_value();
  if (ownerRecorded) {
    switch (belonging(directory, pending, signedInUser)) {
      case Belonging::nobodySignedIn:
        return {Kind::awaitingOwner, "nobody is signed in", {}};
      case Belonging::toAnother:
        discard(directory);
        return {Kind::discarded, "it was staged by another account", {}};
      case Belonging::toUser:
        break;
    }
  }

  // The check's read-only connection may leave side files of its own; none may come along.
  removeDatabaseSideFiles(pending);
  std::optional<RecordsDatabaseFault> fault = recordsDatabaseFault(pending);
  removeDatabaseSideFiles(pending);
  if (fault) {
    PendingRestoreOutcome rejected{Kind::rejected, fault->reason, freeRejectedName(directory, now)};
    fs::rename(pending, rejected.rejectedAs);
    std::error_code ignored;
    fs::remove(ownerRecord(directory), ignored);
    syncDirectory(directory);
    return rejected;
  }
  if (!ownerRecorded) {
    const Belonging belongs = belonging(directory, pending, signedInUser);
    removeDatabaseSideFiles(pending);
    if (belongs == Belonging::nobodySignedIn) return {Kind::awaitingOwner, "nobody is signed in", {}};
    if (belongs == Belonging::toAnother) {
      discard(directory);
      return {Kind::discarded, "its records are all another account's", {}};
    }
  }

  const fs::path current = directory / kRecordsDatabaseFileName;
  if (heldBeyond(current, holderWait, poll))
    return {Kind::postponed, "the local database is in use by another process", {}};
  // Without a current database, an earlier swap stopped after keeping it: that copy stays as it is.
  keepDatabaseAs(current, directory / kBeforeRestoreFileName);
  removeDatabaseSideFiles(current);
  // Before the rename: a crash between the two leaves the staged file, which the next start applies.
  const fs::path untold = directory / kRestoreAppliedUntoldFileName;
  if (std::optional<std::string> failed = writeFileAtomically(untold, "", 0600))
    throw fs::filesystem_error(*failed, untold, std::make_error_code(std::errc::io_error));
  try {
    fs::rename(pending, current);
  } catch (const fs::filesystem_error&) {
    std::error_code ignored;
    fs::remove(untold, ignored);
    throw;
  }
  std::error_code ignored;
  fs::remove(ownerRecord(directory), ignored);
  syncDirectory(directory);
  return {Kind::applied, "", {}};
}

void recordStagedRestoreOwner(const fs::path& directory, const std::optional<std::string>& owner) {
  if (!owner) {
    fs::remove(ownerRecord(directory));
    return;
  }
  if (std::optional<std::string> failed = writeFileAtomically(ownerRecord(directory), *owner + "\n", 0600))
    throw fs::filesystem_error(*failed, ownerRecord(directory), std::make_error_code(std::errc::io_error));
}

std::optional<std::string> discardStagedRestoreUnlessOwnedBy(const fs::path& directory,
                                                             const std::optional<std::string>& user) {
  const fs::path pending = directory / kPendingRestoreFileName;
  if (!fs::exists(pending)) return std::nullopt;
  std::string reason = "nobody is signed in";
  if (user) {
    try {
      const Belonging belongs = belonging(directory, pending, user);
      removeDatabaseSideFiles(pending);
      if (belongs != Belonging::toAnother) return std::nullopt;
    } catch (const sqlite::Error&) {
      return std::nullopt;  // unreadable: the next start's check rejects it
    }
    reason = "another account is signed in";
  }
  discard(directory);
  return reason;
}

}  // namespace tovra

// The swap of a restored backup into place, at the repository's configure before it opens the records
// database: at start-up, or at a reopen in the run (the restore's account signed in, a cache clear).
//
// A restore never destroys the database it replaces. The staged file is checked first
// (recordsDatabaseFault); one that fails is moved aside as "tovra_restore_rejected-<time>.sqlite" and
// the current database stays. One that passes replaces the database only after the current one is kept
// as "tovra_repository.before-restore.sqlite" (one copy, replaced each time) with its write-ahead log
// merged in, and no -wal/-shm/-journal file of the old database is left where the restored one would
// replay it.
//
// Every step is a rename, so a crash at any point leaves either the old database in place with the
// staged file still waiting (the next start does it again), or no database but the kept copy and the
// staged file (the next start leaves the kept copy alone and moves the staged file in).
//
// A database another process has open is not swapped: that copy would go on writing to the kept file,
// and its last close would delete the new database's log by name. The swap waits a while for a copy that
// is closing; one that holds on past that leaves the staged file for the next start.
//
// A swap that applies a restore leaves "tovra_restore_applied.untold" beside the records until the
// dashboard has told it, so a program that ends before it could tell has it told at the next start.
//
// A staged restore belongs to the account that staged it, recorded beside it in
// "tovra_restore_pending.owner" (its id and a newline; older builds never look at it). It is applied only
// while that account is signed in, waits while nobody is, and is discarded for anyone else. A file staged
// without a record (by an older build, or with nobody signed in) belongs to whoever its records name:
// anyone's when none carries a user id.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/time/date_time.h"

namespace tovra {

inline constexpr std::string_view kPendingRestoreFileName = "tovra_restore_pending.sqlite";
inline constexpr std::string_view kPendingRestoreOwnerFileName = "tovra_restore_pending.owner";
inline constexpr std::string_view kBeforeRestoreFileName = "tovra_repository.before-restore.sqlite";
inline constexpr std::string_view kRestoreAppliedUntoldFileName = "tovra_restore_applied.untold";

struct PendingRestoreOutcome {
  enum class Kind {
    none,
    applied,
    rejected,       // failed its check: moved aside
    postponed,      // another process held the records database past the wait: still staged
    awaitingOwner,  // nobody is signed in and it is an account's: still staged
    ownerUnknown,   // who is signed in could not be read and it is an account's: still staged
    discarded,      // another account's: removed
  };
  Kind kind = Kind::none;
  std::string reason;                // rejected, postponed, discarded: why
  std::filesystem::path rejectedAs;  // rejected: where the staged file went
};

// Applies the restore staged in `directory`, if any, for `signedInUser` (none: nobody is signed in).
// `now` names a rejected file. While another process holds the current database
// (inspectRecordsDatabase: busy), it looks again every `poll` for up to `holderWait`. Blocking; throws
// std::filesystem::filesystem_error when a rename fails, and sqlite::Error when a database cannot be
// looked at for reasons that say nothing of it.
PendingRestoreOutcome applyPendingRestoreFiles(const std::filesystem::path& directory, DateTime now,
                                               const std::optional<std::string>& signedInUser,
                                               std::chrono::milliseconds holderWait = {},
                                               std::chrono::milliseconds poll = std::chrono::milliseconds(100));

// Records `owner` (none: removes the record) for the restore about to be staged in `directory`. Blocking;
// throws std::filesystem::filesystem_error when it cannot be written.
void recordStagedRestoreOwner(const std::filesystem::path& directory, const std::optional<std::string>& owner);

// Removes the restore staged in `directory` unless it belongs to `user` (none: whoever it belongs to);
// the reason when one was removed. Blocking.
std::optional<std::string> discardStagedRestoreUnlessOwnedBy(const std::filesystem::path& directory,
                                                             const std::optional<std::string>& user);

// "<year><month><day>_<hour><minute><second>" of the local time, each field after the year two digits.
std::string compactLocalStamp(DateTime time);

}  // namespace tovra

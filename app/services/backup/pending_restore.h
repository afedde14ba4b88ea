// The swap of a restored backup into place, at start-up, before anything opens the records database.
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
// A database another process is writing to is not swapped: that copy would go on writing to the kept
// file, and its last close would delete the new database's log by name. The staged file then waits for
// the next start.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/core/time/date_time.h"

namespace tovra {

inline constexpr std::string_view kPendingRestoreFileName = "tovra_restore_pending.sqlite";
inline constexpr std::string_view kBeforeRestoreFileName = "tovra_repository.before-restore.sqlite";

struct PendingRestoreOutcome {
  enum class Kind { none, applied, rejected, postponed };
  Kind kind = Kind::none;
  std::string reason;                // rejected: why
  std::filesystem::path rejectedAs;  // rejected: where the staged file went
};

// Applies the restore staged in `directory`, if any. `now` names a rejected file. A staged file that
// passes while the current database is held by another process (inspectRecordsDatabase: busy) stays
// staged (postponed). Blocking; throws std::filesystem::filesystem_error when a rename fails, and
// sqlite::Error when the current database cannot be looked at for reasons that say nothing of it.
PendingRestoreOutcome applyPendingRestoreFiles(const std::filesystem::path& directory, DateTime now);

// "<year><month><day>_<hour><minute><second>" of the local time, each field after the year two digits.
std::string compactLocalStamp(DateTime time);

}  // namespace tovra

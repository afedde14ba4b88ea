// The one-time reset of the local databases, due once per installation because record ids changed
// scheme: records and uploads made under the old ids must not mix with new ones.
//
// It never deletes. It acts only on a records database that it can read and whose recorded migration
// version is below kResetCutOffVersion: that database and the upload queue are set aside as
// "<file>.before-reset-<UTC time>". A database at or past the cut-off (a newer one too, after a
// downgrade) is made under the current ids and stays. A database held by another process is left for a
// later start, and the start fails with RecordsDatabaseBusy: going on would bring the old database past
// the cut-off, and the reset would never run. A file that is no readable database is set aside as "<file>.corrupt-<UTC time>", as a
// damaged preferences file is; the start then fails with UnreadableRecordsDatabase naming it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/core/time/date_time.h"

namespace tovra {

// The first records schema written under the current record ids.
inline constexpr std::int64_t kResetCutOffVersion = 20261019041048;

enum class RecordsDatabaseAge {
  absent,      // no file
  current,     // version at or past the cut-off
  old,         // readable, below the cut-off (or recording no version)
  busy,        // another connection has it open
  unreadable,  // not a database, or damaged where the version is kept
};

// Looks at the records database without changing its contents. Waits up to `busyWait` for other
// connections to close it. Blocking; throws sqlite::Error for failures that say nothing about the file
// (out of memory, no permission).
RecordsDatabaseAge inspectRecordsDatabase(const std::filesystem::path& file, std::chrono::milliseconds busyWait);

struct OneTimeResetOutcome {
  enum class Kind {
    done,       // set aside what was stale (if anything); the reset need not run again
    kept,       // the records database is current (open elsewhere or not): nothing moved; need not run again
    postponed,  // the records database is old and open elsewhere: nothing moved; run at a later start
    unreadable  // the records database was set aside as `recordsKeptAs`; need not run again
  };
  Kind kind = Kind::done;
  std::filesystem::path recordsKeptAs;  // empty when not moved
  std::filesystem::path queueKeptAs;    // empty when not moved
};

// Runs the reset over the records database `records` and the upload queue `queue`. Blocking; throws for
// failures of the file system or of SQLite other than the ones above.
OneTimeResetOutcome resetDatabaseFiles(const std::filesystem::path& records, const std::filesystem::path& queue,
                                       DateTime now, std::chrono::milliseconds busyWait);

// The records database could not be read and was set aside; the start cannot go on over it.
class UnreadableRecordsDatabase : public std::runtime_error {
 public:
  explicit UnreadableRecordsDatabase(const std::filesystem::path& keptAs);
  const std::filesystem::path& keptAs() const noexcept { return _keptAs; }

 private:
  std::filesystem::path _keptAs;
};

// The records database is held by another process, so the one-time reset could not run; the start cannot
// go on over it (a later start runs the reset).
class RecordsDatabaseBusy : public std::runtime_error {
 public:
  RecordsDatabaseBusy();
};

}  // namespace tovra

#include "app/store/one_time_reset.h"

#include <sqlite3.h>

#include "app/core/sqlite/sqlite.h"
#include "app/store/database_files.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

// Reads the version, `alone`: holding the file alone. A database another process has open is not ours
// to move, even while it is idle between two writes (in WAL mode every open connection keeps a shared
// lock on the file, and its last close checkpoints into, and unlinks the log of, whatever file then has
// the name).
std::optional<std::int64_t> recordedVersion(sqlite::Connection& connection, bool alone) {
  if (alone) {
    connection.exec("PRAGMA locking_mode = EXCLUSIVE");
    connection.exec("BEGIN EXCLUSIVE");
  } else {
    connection.exec("BEGIN");
  }
  std::optional<std::int64_t> version;
  if (connection.queryOne("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'MigrationVersions'")) {
    auto row = connection.queryOne("SELECT MAX(version) AS last FROM MigrationVersions");
    if (row) version = row->getInt("last");
  }
  connection.exec("ROLLBACK");
  return version;
}

RecordsDatabaseAge inspect(const fs::path& file, std::chrono::milliseconds busyWait, bool alone) {
  if (!fs::exists(file)) return RecordsDatabaseAge::absent;
  try {
    sqlite::Connection connection = sqlite::Connection::open(file);
    sqlite3_busy_timeout(connection.handle(), static_cast<int>(busyWait.count()));
    const std::optional<std::int64_t> version = recordedVersion(connection, alone);
    return version && *version >= kResetCutOffVersion ? RecordsDatabaseAge::current : RecordsDatabaseAge::old;
  } catch (const sqlite::Error& e) {
    switch (e.code()) {
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        return RecordsDatabaseAge::busy;
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        return RecordsDatabaseAge::unreadable;
      default:
        throw;
    }
  }
}

}  // namespace

RecordsDatabaseAge inspectRecordsDatabase(const fs::path& file, std::chrono::milliseconds busyWait) {
  return inspect(file, busyWait, true);
}

OneTimeResetOutcome resetDatabaseFiles(const fs::path& records, const fs::path& queue, DateTime now,
                                       std::chrono::milliseconds busyWait) {
  OneTimeResetOutcome outcome;
  // A current database has nothing to move, whoever else has it open; an old one moves only when no
  // other process has it open.
  RecordsDatabaseAge age = inspect(records, busyWait, false);
  if (age == RecordsDatabaseAge::old) age = inspectRecordsDatabase(records, busyWait);
  switch (age) {
    case RecordsDatabaseAge::current:
      outcome.kind = OneTimeResetOutcome::Kind::kept;
      return outcome;
    case RecordsDatabaseAge::busy:
      outcome.kind = OneTimeResetOutcome::Kind::postponed;
      return outcome;
    case RecordsDatabaseAge::unreadable:
      outcome.kind = OneTimeResetOutcome::Kind::unreadable;
      outcome.recordsKeptAs = setDatabaseAside(records, "corrupt", now);
      break;
    case RecordsDatabaseAge::old:
      outcome.recordsKeptAs = setDatabaseAside(records, "before-reset", now);
      break;
    case RecordsDatabaseAge::absent:
      break;
  }
  // Uploads queued under the old ids: kept, never sent.
  if (fs::exists(queue)) outcome.queueKeptAs = setDatabaseAside(queue, "before-reset", now);
  return outcome;
}

UnreadableRecordsDatabase::UnreadableRecordsDatabase(const fs::path& keptAs)
    : std::runtime_error("The local database could not be read. It is kept as " + keptAs.string() +
                         "; the next start of Tovra begins a new one."),
      _keptAs(keptAs) {}

RecordsDatabaseBusy::RecordsDatabaseBusy()
    : std::runtime_error("The local database is in use by another process. Close it and start Tovra again.") {}

}  // namespace tovra

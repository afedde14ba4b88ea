#include "app/services/backup/pending_restore.h"

#include <chrono>
#include <cstdio>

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

}  // namespace

std::string compactLocalStamp(DateTime time) {
  const CivilFields f = time.toLocal().fields();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  return text;
}

PendingRestoreOutcome applyPendingRestoreFiles(const fs::path& directory, DateTime now) {
  const fs::path pending = directory / kPendingRestoreFileName;
  if (!fs::exists(pending)) return {};

  // The check's read-only connection may leave side files of its own; none may come along.
  removeDatabaseSideFiles(pending);
  std::optional<std::string> fault = recordsDatabaseFault(pending);
  removeDatabaseSideFiles(pending);
  if (fault) {
    PendingRestoreOutcome rejected{PendingRestoreOutcome::Kind::rejected, *fault, freeRejectedName(directory, now)};
    fs::rename(pending, rejected.rejectedAs);
    syncDirectory(directory);
    return rejected;
  }

  const fs::path current = directory / kRecordsDatabaseFileName;
  // No wait for the lock: the caller holds no connection to the database, so whoever holds it is another
  // copy of Tovra, and waiting for its write to end would only let the swap go on under it.
  if (inspectRecordsDatabase(current, std::chrono::milliseconds(0)) == RecordsDatabaseAge::busy)
    return {PendingRestoreOutcome::Kind::postponed, "the local database is in use by another process", {}};
  // Without a current database, an earlier swap stopped after keeping it: that copy stays as it is.
  keepDatabaseAs(current, directory / kBeforeRestoreFileName);
  removeDatabaseSideFiles(current);
  fs::rename(pending, current);
  syncDirectory(directory);
  return {PendingRestoreOutcome::Kind::applied, "", {}};
}

}  // namespace tovra

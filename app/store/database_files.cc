#include "app/store/database_files.h"

#include <fcntl.h>
#include <unistd.h>

#include "app/core/sqlite/sqlite.h"
#include "app/core/time/date_format.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

fs::path withSuffix(const fs::path& file, const char* suffix) { return fs::path(file.string() + suffix); }

// Merges the write-ahead log into the file and leaves WAL mode, so that the file alone is the whole
// database. A file that cannot be opened (damaged, or held by another process) is moved as it is, its
// log along with it.
void settleIntoOneFile(const fs::path& file) {
  try {
    sqlite::Connection connection = sqlite::Connection::open(file);
    connection.exec("PRAGMA journal_mode=DELETE");
  } catch (const sqlite::Error&) {
  }
}

void moveWithLog(const fs::path& file, const fs::path& to) {
  settleIntoOneFile(file);
  removeDatabaseSideFiles(to);
  fs::rename(file, to);
  for (const char* suffix : {"-wal", "-journal"})
    if (fs::exists(withSuffix(file, suffix))) fs::rename(withSuffix(file, suffix), withSuffix(to, suffix));
  fs::remove(withSuffix(file, "-shm"));  // rebuilt from the log by whoever opens the copy
}

}  // namespace

void removeDatabaseFiles(const fs::path& file) {
  fs::remove(file);
  removeDatabaseSideFiles(file);
}

void removeDatabaseSideFiles(const fs::path& file) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(withSuffix(file, suffix));
}

void keepDatabaseAs(const fs::path& file, const fs::path& kept) {
  if (!fs::exists(file)) return;
  moveWithLog(file, kept);
  syncDirectory(file.parent_path());
}

fs::path setDatabaseAside(const fs::path& file, const std::string& label, DateTime now) {
  const std::string stem = file.string() + "." + label + "-" + DateFormat("yyyyMMdd'T'HHmmss'Z'").format(now.toUtc());
  fs::path aside = stem;
  for (int n = 2; fs::exists(aside); ++n) aside = stem + "-" + std::to_string(n);
  moveWithLog(file, aside);
  syncDirectory(file.parent_path());
  return aside;
}

void syncDirectory(const fs::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace tovra

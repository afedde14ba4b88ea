#include "app/services/backup/database_snapshot.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/core/async/worker.h"
#include "app/models/app_session.h"
#include "app/store/local_record_store.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

// A new empty file (mode 0600, as the database's own) in `directory`.
fs::path makeTempFile(const fs::path& directory) {
  std::string name = (directory / "tovra_backup_snapshot-XXXXXX.sqlite").string();
  const int fd = ::mkstemps(name.data(), static_cast<int>(std::strlen(".sqlite")));
  if (fd < 0) throw std::runtime_error(std::string("Cannot create the backup snapshot: ") + std::strerror(errno));
  ::close(fd);
  return name;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read the backup snapshot");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("Cannot read the backup snapshot");
  return bytes;
}

// The copy holds the records of one moment: a session still running then ends there, in the copy only,
// so a restore counts its time up to the backup and no session of it runs on.
void endRunningSessions(const fs::path& copy, DateTime at) {
  sqlite::Connection connection = sqlite::Connection::open(copy);
  LocalRecordStore store(connection);
  for (models::AppSession session : store.get<models::AppSession>({{"endTime", nullptr}})) {
    const DateTime end = std::max(at, session.startTime);
    session.endTime = end;
    session.durationSeconds = (end - session.startTime).count() / 1'000'000;  // truncated toward zero
    store.upsert(std::move(session));
  }
  connection.exec("PRAGMA journal_mode=DELETE");  // one file, as VACUUM INTO left it
}

// VACUUM INTO fills an empty target; the temp file goes whatever happens.
std::string copyOver(sqlite::Connection& connection, const fs::path& directory, DateTime at) {
  const fs::path temp = makeTempFile(directory);
  try {
    connection.execute("VACUUM INTO ?", {temp.string()});
    endRunningSessions(temp, at);
    std::string bytes = readAll(temp);
    fs::remove(temp);
    return bytes;
  } catch (...) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    for (const char* side : {"-wal", "-shm", "-journal"}) fs::remove(temp.string() + side, ignored);
    throw;
  }
}

}  // namespace

Task<std::string> snapshotDatabase(std::shared_ptr<sqlite::Database> open, fs::path file, DateTime at) {
  const fs::path directory = file.parent_path();
  if (open && !open->isClosed()) {
    auto copy = [directory, at](sqlite::Connection& connection) { return copyOver(connection, directory, at); };
    co_return co_await open->run(std::move(copy));
  }
  auto copy = [file, directory, at] {
    sqlite::Connection connection = sqlite::Connection::open(file, sqlite::OpenMode::readOnly);
    return copyOver(connection, directory, at);
  };
  co_return co_await onWorker(std::move(copy));
}

}  // namespace tovra

#include "app/services/backup/database_snapshot.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/core/async/worker.h"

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

// VACUUM INTO fills an empty target; the temp file goes whatever happens.
std::string copyOver(sqlite::Connection& connection, const fs::path& directory) {
  const fs::path temp = makeTempFile(directory);
  try {
    connection.execute("VACUUM INTO ?", {temp.string()});
    std::string bytes = readAll(temp);
    fs::remove(temp);
    return bytes;
  } catch (...) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw;
  }
}

}  // namespace

Task<std::string> snapshotDatabase(std::shared_ptr<sqlite::Database> open, fs::path file) {
  const fs::path directory = file.parent_path();
  if (open && !open->isClosed()) {
    auto copy = [directory](sqlite::Connection& connection) { return copyOver(connection, directory); };
    co_return co_await open->run(std::move(copy));
  }
  auto copy = [file, directory] {
    sqlite::Connection connection = sqlite::Connection::open(file, sqlite::OpenMode::readOnly);
    return copyOver(connection, directory);
  };
  co_return co_await onWorker(std::move(copy));
}

}  // namespace tovra

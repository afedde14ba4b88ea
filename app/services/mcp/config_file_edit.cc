#include "app/services/mcp/config_file_edit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "app/core/async/worker.h"

namespace tovra {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

// One lock per file, for the whole process: edits come from worker threads.
std::mutex& lockFor(const std::filesystem::path& path) {
  static std::mutex registryLock;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::lock_guard<std::mutex> guard(registryLock);
  std::unique_ptr<std::mutex>& lock = locks[std::filesystem::absolute(path).lexically_normal().string()];
  if (!lock) lock = std::make_unique<std::mutex>();
  return *lock;
}

std::optional<std::string> readIfExists(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return std::nullopt;
    fail("Could not read", path, errno);
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) fail("Could not read", path, errno);
  return text.str();
}

mode_t modeFor(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void replaceAtomically(const std::filesystem::path& path, const std::string& text) {
  std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) fail("Could not write", path, errno);
  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    fail("Could not write", path, error);
  };
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) abandon(n < 0 ? errno : EIO);
    written += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, modeFor(path)) != 0) abandon(errno);
  if (::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    fail("Could not write", path, error);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    fail("Could not write", path, error);
  }
}

}  // namespace

Task<void> editConfigFile(std::filesystem::path path, ConfigChange change) {
  auto edit = [path, change] {
    std::lock_guard<std::mutex> guard(lockFor(path));
    std::optional<std::string> next = change(readIfExists(path));
    if (next) replaceAtomically(path, *next);
  };
  co_await onWorker(std::move(edit));
}

}  // namespace tovra

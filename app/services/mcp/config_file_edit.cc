#include "app/services/mcp/config_file_edit.h"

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
#include <string>
#include <utility>

#include "app/core/async/worker.h"
#include "app/platform/prefs/atomic_file.h"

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

// Read, not set and restored: umask(2) changes it for every thread at once.
mode_t processUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 022;
}

mode_t modeFor(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
  return 0666 & ~processUmask();
}

}  // namespace

Task<void> editConfigFile(std::filesystem::path path, ConfigChange change) {
  auto edit = [path, change] {
    std::lock_guard<std::mutex> guard(lockFor(path));
    std::optional<std::string> next = change(readIfExists(path));
    if (!next) return;
    if (std::optional<std::string> why = writeFileAtomically(path, *next, modeFor(path)))
      throw std::runtime_error("Could not write " + path.string() + ": " + *why);
  };
  co_await onWorker(std::move(edit));
}

}  // namespace tovra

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

// The file that writing `file` in place changes: `file` itself, or the file a chain of symbolic links
// starting there names (it may not exist yet). Replacing that one keeps the links, as dotfile managers
// expect. Nullopt for a loop of links.
std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& file) {
  constexpr int kMostLinks = 40;  // as many as the kernel follows in a path
  std::filesystem::path current = file;
  for (int links = 0; links <= kMostLinks; ++links) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) return current;
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return current;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return std::nullopt;
}

}  // namespace

Task<void> editConfigFile(std::filesystem::path file, ConfigChange change) {
  auto edit = [file, change] {
    // A linked settings file is edited where it lives; the link stays.
    const std::optional<std::filesystem::path> target = linkTarget(file);
    if (!target) fail("Could not follow the links of", file, ELOOP);
    const std::filesystem::path& path = *target;
    std::lock_guard<std::mutex> guard(lockFor(path));
    std::optional<std::string> next = change(readIfExists(path));
    if (!next) return;
    if (std::optional<std::string> why = writeFileAtomically(path, *next, modeFor(path)))
      throw std::runtime_error("Could not write " + path.string() + ": " + *why);
  };
  co_await onWorker(std::move(edit));
}

}  // namespace tovra

#include "app/platform/prefs/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tovra {
namespace {

std::string failure(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

}  // namespace

std::string atomicTempPrefix(const std::filesystem::path& file) { return file.filename().string() + ".tmp-"; }

std::optional<std::string> writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                               mode_t mode, const AtomicWriteOps& ops) {
  const std::filesystem::path dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  std::string temp = (dir / (atomicTempPrefix(file) + "XXXXXX")).string();

  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) return failure("create temp file");
  auto abandon = [&](const char* step) {
    std::string why = failure(step);
    ::close(fd);
    ::unlink(temp.c_str());
    return why;
  };
  if (::fchmod(fd, mode) != 0) return abandon("chmod");
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("write");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return abandon("fsync");
  if (::close(fd) != 0) {
    std::string why = failure("close");
    ::unlink(temp.c_str());
    return why;
  }

  const int renamed = ops.rename ? ops.rename(temp.c_str(), file.c_str()) : std::rename(temp.c_str(), file.c_str());
  if (renamed != 0) {
    std::string why = failure("rename");
    ::unlink(temp.c_str());
    return why;
  }

  // Make the rename itself durable; a failure here no longer risks the content.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return std::nullopt;
}

}  // namespace tovra

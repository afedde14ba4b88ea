#include "app/platform/desktop/program_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "app/core/async/delay.h"

namespace tovra {

std::optional<ProgramLock> ProgramLock::tryTake(const std::filesystem::path& directory) {
  const std::filesystem::path file = directory / kFileName;
  // Close-on-exec: a helper the program started must not keep holding it after the program is gone.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return ProgramLock(fd);
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return std::nullopt;
  throw std::system_error(error, std::generic_category(), "cannot lock " + file.string());
}

Task<ProgramLock::Taken> ProgramLock::take(std::filesystem::path directory, Duration limit, Duration poll) {
  const std::int64_t began = Scheduler::current().nowMicros();
  while (true) {
    std::optional<ProgramLock> lock = tryTake(directory);
    const Duration waited(Scheduler::current().nowMicros() - began);
    if (lock || waited >= limit) co_return Taken{std::move(lock), waited};
    co_await delay(std::min(poll, limit - waited));
  }
}

ProgramLock::ProgramLock(ProgramLock&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}

ProgramLock& ProgramLock::operator=(ProgramLock&& other) noexcept {
  if (this != &other) {
    if (_fd >= 0) ::close(_fd);
    _fd = std::exchange(other._fd, -1);
  }
  return *this;
}

ProgramLock::~ProgramLock() {
  if (_fd >= 0) ::close(_fd);
}

}  // namespace tovra

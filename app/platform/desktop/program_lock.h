// ProgramLock: which program uses the records and the preferences of an application-support directory.
// A start takes it before it opens either and holds it for the program's life, so a start during a quit
// waits for the program that is ending. It is a flock on "tovra.lock" beside the records: the kernel
// lets go of it when the process ends, however it ends (a crash, kill -9), and the programs the holder
// starts do not inherit it.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"

namespace tovra {

class ProgramLock {
 public:
  static constexpr const char* kFileName = "tovra.lock";
  static constexpr std::chrono::milliseconds kPoll{100};

  // The lock of `directory`, or none while another holds it. Throws std::system_error when the file
  // cannot be opened or locked for another reason.
  static std::optional<ProgramLock> tryTake(const std::filesystem::path& directory);

  struct Taken;
  // Takes the lock, looking again every `poll` while another holds it, for at most `limit`. The loop runs
  // meanwhile. Throws as tryTake.
  static Task<Taken> take(std::filesystem::path directory, Duration limit, Duration poll = kPoll);

  ProgramLock(ProgramLock&& other) noexcept;
  ProgramLock& operator=(ProgramLock&& other) noexcept;
  ProgramLock(const ProgramLock&) = delete;
  ProgramLock& operator=(const ProgramLock&) = delete;
  ~ProgramLock();

 private:
  explicit ProgramLock(int fd) : _fd(fd) {}
  int _fd = -1;
};

struct ProgramLock::Taken {
  std::optional<ProgramLock> lock;  // none: another still held it at the limit
  Duration waited{0};
};

}  // namespace tovra

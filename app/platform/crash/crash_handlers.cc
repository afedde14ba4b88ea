#include "app/platform/crash/crash_handlers.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "app/platform/crash/crash_record.h"

namespace tovra {
namespace {

constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kPathBytes = 4096;
constexpr std::size_t kSlotBytes = 240;
constexpr std::size_t kIdBytes = 128;
constexpr std::size_t kReleaseBytes = 128;
constexpr int kMaxFrames = 64;

struct Slot {
  std::int64_t micros = 0;
  std::size_t length = 0;
  char text[kSlotBytes] = {};
};

// Everything the signal handlers read lives here, prepared before any crash: no allocation, no lock.
struct State {
  char recordPath[kPathBytes] = {};
  char breadcrumbsPath[kPathBytes] = {};
  char release[kReleaseBytes] = {};
  char buildId[kIdBytes] = {};
  Slot slots[CrashHandlers::kMaxBreadcrumbs];
  std::atomic<std::uint64_t> slotCount{0};
  char userId[kIdBytes] = {};
  std::atomic<std::size_t> userLength{0};
  std::atomic<bool> installed{false};
  std::atomic<bool> recordWritten{false};
  struct sigaction previous[kSignals.size()] = {};
  std::terminate_handler previousTerminate = nullptr;
};

State& state() {
  static State* s = new State();  // never destroyed: a crash may come during exit
  return *s;
}

std::mutex& notesMutex() {
  static auto* m = new std::mutex();
  return *m;
}

std::function<void()>& fatalFlush() {
  static auto* f = new std::function<void()>();
  return *f;
}

void copyInto(char* out, std::size_t capacity, std::string_view text) {
  const std::size_t n = std::min(capacity - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Async-signal-safe output: write(2) only.
class FdWriter {
 public:
  explicit FdWriter(int fd) : _fd(fd) {}
  void bytes(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(_fd, data, size);
      if (n <= 0) return;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  void text(const char* s) { bytes(s, std::strlen(s)); }
  void number(std::int64_t value) {
    char digits[24];
    std::size_t i = sizeof(digits);
    const bool negative = value < 0;
    std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
      digits[--i] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0 && i > 1);
    if (negative) digits[--i] = '-';
    bytes(digits + i, sizeof(digits) - i);
  }
  // One line of free text: line breaks inside become blanks.
  void line(const char* key, const char* value, std::size_t size) {
    text(key);
    text(" ");
    for (std::size_t i = 0; i < size; ++i) {
      const char c = value[i] == '\n' || value[i] == '\r' ? ' ' : value[i];
      bytes(&c, 1);
    }
    text("\n");
  }

 private:
  int _fd;
};

std::int64_t wallClockSeconds() {
  // Not the Scheduler: nothing else is safe to ask inside a signal handler.
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

void writeBreadcrumbs() {
  State& s = state();
  const int fd = ::open(s.breadcrumbsPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  FdWriter out(fd);
  const std::size_t userLength = s.userLength.load();
  if (userLength > 0) out.line("user", s.userId, userLength);
  const std::uint64_t count = s.slotCount.load();
  const std::uint64_t first = count > CrashHandlers::kMaxBreadcrumbs ? count - CrashHandlers::kMaxBreadcrumbs : 0;
  for (std::uint64_t i = first; i < count; ++i) {
    const Slot& slot = s.slots[i % CrashHandlers::kMaxBreadcrumbs];
    out.number(slot.micros);
    out.line("", slot.text, std::min(slot.length, kSlotBytes));
  }
  ::close(fd);
}

// The record of a crash; `exceptionType` and `exceptionValue` only for an uncaught exception.
void writeRecord(int signal, const char* exceptionType, const char* exceptionValue) {
  State& s = state();
  if (s.recordWritten.exchange(true)) return;
  writeBreadcrumbs();
  const int fd = ::open(s.recordPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  FdWriter out(fd);
  out.text(kCrashRecordMagic);
  out.text("\n");
  out.text("signal ");
  out.number(signal);
  out.text("\ntime ");
  out.number(wallClockSeconds());
  out.text("\n");
  out.line("build", s.buildId, std::strlen(s.buildId));
  out.line("release", s.release, std::strlen(s.release));
  if (exceptionType) out.line("exception", exceptionType, std::strlen(exceptionType));
  if (exceptionValue) out.line("what", exceptionValue, std::strlen(exceptionValue));
  out.text("backtrace\n");
  void* frames[kMaxFrames];
  const int depth = ::backtrace(frames, kMaxFrames);
  ::backtrace_symbols_fd(frames, depth, fd);
  ::close(fd);
}

void onSignal(int signal, siginfo_t*, void*) {
  writeRecord(signal, nullptr, nullptr);
  // SA_RESETHAND put the default action back: raised again, the signal ends the program as it would have.
  ::raise(signal);
}

[[noreturn]] void onTerminate() {
  std::string type = "std::terminate";
  std::string value = "terminate called without an active exception";
  if (std::exception_ptr current = std::current_exception()) {
    if (const std::type_info* info = abi::__cxa_current_exception_type()) {
      int status = 0;
      std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(info->name(), nullptr, nullptr, &status),
                                                       &std::free);
      type = status == 0 && name ? name.get() : info->name();
    }
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      value = e.what();
    } catch (...) {
      value = "an exception of a type not derived from std::exception";
    }
  }
  writeRecord(SIGABRT, type.c_str(), value.c_str());
  if (auto flush = fatalFlush()) {
    try {
      flush();
    } catch (...) {
      // Dying anyway; the record stays for the next start.
    }
  }
  std::abort();
}

struct BuildIdSearch {
  const void* address;
  std::string hex;
};

int findBuildId(struct dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<BuildIdSearch*>(data);
  const auto address = reinterpret_cast<ElfW(Addr)>(search->address);
  bool holds = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    const ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD && address >= start && address < start + segment.p_memsz) holds = true;
  }
  if (!holds) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_NOTE) continue;
    const char* at = reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr);
    const char* end = at + segment.p_memsz;
    while (at + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
      const char* name = at + sizeof(ElfW(Nhdr));
      const char* desc = name + ((note->n_namesz + 3) & ~3u);
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        static constexpr char kHex[] = "0123456789abcdef";
        for (std::size_t k = 0; k < note->n_descsz; ++k) {
          const auto byte = static_cast<unsigned char>(desc[k]);
          search->hex += kHex[byte >> 4];
          search->hex += kHex[byte & 0xF];
        }
        return 1;
      }
      at = desc + ((note->n_descsz + 3) & ~3u);
    }
  }
  return 1;
}

void installAltStack() {
  // A stack overflow faults with the stack used up: the handler needs a stack of its own.
  static constexpr std::size_t kBytes = 64 * 1024;
  static char* memory = new char[kBytes];
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kBytes;
  ::sigaltstack(&stack, nullptr);
}

}  // namespace

std::string currentBuildId() {
  BuildIdSearch search{reinterpret_cast<const void*>(&currentBuildId), {}};
  ::dl_iterate_phdr(findBuildId, &search);
  return search.hex;
}

void CrashHandlers::install(const std::filesystem::path& directory, std::string_view release) {
  State& s = state();
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  ::chmod(directory.c_str(), 0700);
  copyInto(s.recordPath, kPathBytes, (directory / kCrashRecordFile).string());
  copyInto(s.breadcrumbsPath, kPathBytes, (directory / kCrashBreadcrumbsFile).string());
  copyInto(s.release, kReleaseBytes, release);
  copyInto(s.buildId, kIdBytes, currentBuildId());
  s.recordWritten = false;
  if (s.installed.exchange(true)) return;

  // The first backtrace() loads its unwinder, which allocates: not something to do inside a handler.
  void* warmUp[2];
  ::backtrace(warmUp, 2);
  installAltStack();
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &s.previous[i]);
  s.previousTerminate = std::set_terminate(onTerminate);
}

void CrashHandlers::uninstall() {
  State& s = state();
  if (!s.installed.exchange(false)) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &s.previous[i], nullptr);
  std::set_terminate(s.previousTerminate);
}

bool CrashHandlers::installed() { return state().installed.load(); }

void CrashHandlers::noteBreadcrumb(std::int64_t timestampMicros, std::string_view message) {
  State& s = state();
  std::lock_guard lock(notesMutex());
  const std::uint64_t index = s.slotCount.load();
  Slot& slot = s.slots[index % kMaxBreadcrumbs];
  slot.micros = timestampMicros;
  slot.length = std::min(message.size(), kSlotBytes);
  std::memcpy(slot.text, message.data(), slot.length);
  s.slotCount.store(index + 1);
}

void CrashHandlers::noteUser(std::optional<std::string_view> id) {
  State& s = state();
  std::lock_guard lock(notesMutex());
  s.userLength.store(0);
  if (!id) return;
  const std::size_t n = std::min(id->size(), kIdBytes);
  std::memcpy(s.userId, id->data(), n);
  s.userLength.store(n);
}

void CrashHandlers::clearNotes() {
  State& s = state();
  std::lock_guard lock(notesMutex());
  s.slotCount.store(0);
  s.userLength.store(0);
}

void CrashHandlers::setFatalFlush(std::function<void()> flush) {
  std::lock_guard lock(notesMutex());
  fatalFlush() = std::move(flush);
}

}  // namespace tovra

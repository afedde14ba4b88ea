// CrashHandlers: what is left behind when the program dies.
// Process-wide because signal handlers take no user data and may run at any moment, also during exit.
//
// A fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) or an exception that reaches std::terminate
// writes a small crash record into the crash directory — the signal or exception, the time, the build,
// the backtrace — and the breadcrumbs and user of the report scope beside it; then the program dies as
// it would have. The signal handlers do only async-signal-safe work: everything they write was prepared
// beforehand or is copied out of fixed buffers. The next start sends the record (CrashReporter).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovra {

class CrashHandlers {
 public:
  static constexpr std::size_t kMaxBreadcrumbs = 100;

  // Installs the handlers, writing into `directory` (made 0700 when missing). Calling again moves the
  // records to the new directory. `release` names the build in the record.
  static void install(const std::filesystem::path& directory, std::string_view release);
  // Restores the handlers that were there before install() (tests).
  static void uninstall();
  static bool installed();

  // The report scope, kept in fixed buffers for the record. Any thread.
  static void noteBreadcrumb(std::int64_t timestampMicros, std::string_view message);
  static void noteUser(std::optional<std::string_view> id);
  static void clearNotes();

  // Run by the terminate handler after the record is on disk, to send it at once; it bounds its own
  // time. Set by the crash reporter while it is enabled.
  static void setFatalFlush(std::function<void()> flush);
};

// The GNU build id of the object holding this code, as hex ("" when it has none).
std::string currentBuildId();

}  // namespace tovra

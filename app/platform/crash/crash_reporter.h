// CrashReporter: the app's static front to crash reporting.
// Process-wide because AppLogger feeds it from every thread, from the first line of start-up to exit.
//
// Set up once, early in start-up, with the build's DSN and the environment name. From then on AppLogger's
// info and warning lines become breadcrumbs and its error lines captured errors. An empty DSN disables
// everything (every call is then a no-op). Sending is started and not awaited by the logger; failures
// stay inside.
//
// A crash of the program itself (a fatal signal, an uncaught exception) leaves a record in the crash
// directory (CrashHandlers); the next set-up sends it as a fatal event and deletes it, or with crash
// reporting off deletes it unsent.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

class CrashReporter {
 public:
  // Starts crash reporting with the build's DSN (build_settings::kSentryDsn), the crash directory in the
  // application-support directory.
  static Task<void> initialize(std::string environment);
  // The same with a given DSN (tests point it at a stand-in server), without crash handlers. An empty or
  // invalid DSN turns crash reporting off, and the logger's sinks with it.
  static Task<void> initialize(std::string environment, std::string dsn);
  // The same, and installs the crash handlers over `crashDirectory`; the record a crash left there is
  // sent in the background (kept for the next start when it could not be sent), or deleted unsent when
  // crash reporting is off.
  static Task<void> initialize(std::string environment, std::string dsn, std::filesystem::path crashDirectory);
  static bool isEnabled();

  static void setUser(std::string id);
  static void clearUser();
  static void logBreadcrumb(std::string message);
  // Captures `error` as an exception event (with `stackTrace` when given), `message` as its formatted
  // message, level error. Never throws.
  static Task<void> recordError(std::string error, std::optional<std::string> stackTrace, std::string message);
};

}  // namespace tovra

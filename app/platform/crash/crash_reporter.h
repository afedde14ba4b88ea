// CrashReporter: the app's static front to crash reporting.
//
// Set up once, early in start-up, with the build's DSN and the environment name. From then on AppLogger's
// info and warning lines become breadcrumbs and its error lines captured errors. An empty DSN disables
// everything (every call is then a no-op). Sending is started and not awaited by the logger; failures
// stay inside.
#pragma once

#include <optional>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

class CrashReporter {
 public:
  // Starts crash reporting with the build's DSN (build_settings::kSentryDsn).
  static Task<void> initialize(std::string environment);
  // The same with a given DSN (tests point it at a stand-in server). An empty or invalid DSN turns
  // crash reporting off, and the logger's sinks with it.
  static Task<void> initialize(std::string environment, std::string dsn);
  static bool isEnabled();

  static void setUser(std::string id);
  static void clearUser();
  static void logBreadcrumb(std::string message);
  // Captures `error` as an exception event (with `stackTrace` when given), `message` as its formatted
  // message, level error. Never throws.
  static Task<void> recordError(std::string error, std::optional<std::string> stackTrace, std::string message);
};

}  // namespace tovra

// The crash service's wire format: one event in an envelope (a JSON header line, an item header line,
// the item), and the auth header that names our client and the project's public key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/platform/crash/crash_dsn.h"

namespace tovra {

struct CrashBreadcrumb {
  std::int64_t timestampMicros = 0;
  std::string message;
};

struct CrashEvent {
  std::string eventId;  // 32 hex digits, no dashes
  std::string level = "error";  // "fatal" for a crash of the program
  std::int64_t timestampMicros = 0;
  std::string environment;
  std::string release;
  std::string message;  // the event's formatted message
  std::string errorType;
  std::string errorValue;
  std::optional<std::string> stackTrace;  // one frame per line, innermost first
  std::vector<CrashBreadcrumb> breadcrumbs;  // oldest first
  std::optional<std::string> userId;
  std::optional<std::string> buildId;  // of the crashed program, sent as the tag "build_id"
};

inline constexpr const char* kCrashClientName = "tovra.crash";

nlohmann::ordered_json crashEventJson(const CrashEvent& event);
// The envelope body to POST, "sent" at `sentAtMicros`.
std::string buildCrashEnvelope(const CrashEvent& event, std::int64_t sentAtMicros);
// "Sentry sentry_version=7, sentry_client=<name>/<version>, sentry_key=<key>"
std::string crashAuthHeader(const CrashDsn& dsn, std::string_view clientVersion);

// Frames for the event, outermost first as the service expects, from a stack trace with the innermost
// frame first (as currentStackTrace() writes it). Lines it cannot read become frames named by the line.
nlohmann::ordered_json crashStackFrames(std::string_view stackTrace);

}  // namespace tovra

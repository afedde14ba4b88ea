// CrashRecord: what a crash left in the crash directory (CrashHandlers writes it), read back at the next
// start and turned into a fatal event for the crash service.
//
// "crash_record" holds one "key value" line each for the signal, the time (seconds since the epoch), the
// build id, the release and, for an uncaught exception, its type and what(); then "backtrace" and one
// frame per line, innermost first. "crash_breadcrumbs" beside it holds an optional "user <id>" line and
// one "<microseconds> <message>" line per breadcrumb, oldest first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/crash/crash_envelope.h"

namespace tovra {

inline constexpr const char* kCrashRecordFile = "crash_record";
inline constexpr const char* kCrashBreadcrumbsFile = "crash_breadcrumbs";
inline constexpr const char* kCrashRecordMagic = "tovra-crash-record 1";

struct CrashRecord {
  int signal = 0;
  std::int64_t timeSeconds = 0;
  std::string buildId;
  std::string release;
  std::optional<std::string> exceptionType;
  std::optional<std::string> exceptionValue;
  std::string backtrace;  // one frame per line, innermost first
  std::optional<std::string> userId;
  std::vector<CrashBreadcrumb> breadcrumbs;
};

// The record in `directory`, or nullopt when there is none or it is not one of ours.
std::optional<CrashRecord> readCrashRecord(const std::filesystem::path& directory);
// Removes the record and its breadcrumbs.
void deleteCrashRecord(const std::filesystem::path& directory);

// The event for the crash service: level fatal, the signal or exception as the error.
CrashEvent fatalCrashEvent(const CrashRecord& record, std::string eventId, std::string environment);

// "SIGSEGV" for 11, and so on; "signal <n>" for others.
std::string signalName(int signal);

}  // namespace tovra

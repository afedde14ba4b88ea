#include "app/platform/crash/crash_record.h"

#include <signal.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace tovra {
namespace {

// A file small enough to read whole; a crash record never comes near the bound.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

template <typename Int>
Int numberOr(std::string_view text, Int fallback) {
  Int value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

void readBreadcrumbs(const std::filesystem::path& file, CrashRecord& record) {
  const std::optional<std::string> text = readSmallFile(file);
  if (!text) return;
  for (std::string_view line : linesOf(*text)) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) continue;
    const std::string_view head = line.substr(0, blank);
    const std::string_view rest = line.substr(blank + 1);
    if (head == "user") {
      record.userId = std::string(rest);
      continue;
    }
    record.breadcrumbs.push_back(CrashBreadcrumb{numberOr<std::int64_t>(head, 0), std::string(rest)});
  }
}

}  // namespace

std::optional<CrashRecord> readCrashRecord(const std::filesystem::path& directory) {
  const std::optional<std::string> text = readSmallFile(directory / kCrashRecordFile);
  if (!text) return std::nullopt;
  const std::vector<std::string_view> lines = linesOf(*text);
  if (lines.empty() || lines[0] != kCrashRecordMagic) return std::nullopt;
  CrashRecord record;
  bool inBacktrace = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (inBacktrace) {
      record.backtrace.append(line).append("\n");
      continue;
    }
    if (line == "backtrace") {
      inBacktrace = true;
      continue;
    }
    const std::size_t blank = line.find(' ');
    const std::string_view key = line.substr(0, blank);
    const std::string_view value = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    if (key == "signal") record.signal = numberOr<int>(value, 0);
    else if (key == "time") record.timeSeconds = numberOr<std::int64_t>(value, 0);
    else if (key == "build") record.buildId = value;
    else if (key == "release") record.release = value;
    else if (key == "exception") record.exceptionType = std::string(value);
    else if (key == "what") record.exceptionValue = std::string(value);
  }
  readBreadcrumbs(directory / kCrashBreadcrumbsFile, record);
  return record;
}

void deleteCrashRecord(const std::filesystem::path& directory) {
  std::error_code ignored;
  std::filesystem::remove(directory / kCrashRecordFile, ignored);
  std::filesystem::remove(directory / kCrashBreadcrumbsFile, ignored);
}

std::string signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal " + std::to_string(signal);
  }
}

CrashEvent fatalCrashEvent(const CrashRecord& record, std::string eventId, std::string environment) {
  CrashEvent event;
  event.eventId = std::move(eventId);
  event.level = "fatal";
  event.timestampMicros = record.timeSeconds * 1'000'000;
  event.environment = std::move(environment);
  event.release = record.release;
  if (record.exceptionType) {
    event.errorType = *record.exceptionType;
    event.errorValue = record.exceptionValue.value_or("");
    event.message = "Uncaught exception: " + *record.exceptionType;
  } else {
    event.errorType = signalName(record.signal);
    event.errorValue = "Fatal signal " + std::to_string(record.signal);
    event.message = "The program was ended by " + signalName(record.signal);
  }
  if (!record.backtrace.empty()) event.stackTrace = record.backtrace;
  event.breadcrumbs = record.breadcrumbs;
  event.userId = record.userId;
  if (!record.buildId.empty()) event.buildId = record.buildId;
  return event;
}

}  // namespace tovra

#include "app/platform/crash/crash_envelope.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "app/build_settings.h"
#include "app/core/time/date_time.h"

namespace tovra {
namespace {

std::string isoUtc(std::int64_t micros) {
  return DateTime::fromMicrosecondsSinceEpoch(micros, true).toIso8601String();
}

std::string demangle(const std::string& symbol) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status),
                                                  &std::free);
  return status == 0 && out ? std::string(out.get()) : symbol;
}

// One line of backtrace_symbols(), optionally numbered: "#3 /path/lib.so(_ZN5tovra1fEv+0x1c) [0x7f..]".
nlohmann::ordered_json frameFromLine(std::string_view line) {
  std::string_view rest = line;
  if (rest.starts_with('#')) {
    const std::size_t blank = rest.find(' ');
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  }
  const std::size_t open = rest.find('(');
  const std::size_t close = rest.find(')', open == std::string_view::npos ? 0 : open);
  const std::size_t addrOpen = rest.rfind('[');
  const std::size_t addrClose = rest.rfind(']');
  nlohmann::ordered_json frame;
  if (open == std::string_view::npos || close == std::string_view::npos || addrOpen == std::string_view::npos ||
      addrClose == std::string_view::npos || addrClose < addrOpen) {
    frame["function"] = std::string(line);
    return frame;
  }
  const std::string_view inner = rest.substr(open + 1, close - open - 1);
  const std::string_view symbol = inner.substr(0, inner.find('+'));
  frame["function"] = symbol.empty() ? std::string("<unknown>") : demangle(std::string(symbol));
  frame["package"] = std::string(rest.substr(0, open));
  frame["instruction_addr"] = std::string(rest.substr(addrOpen + 1, addrClose - addrOpen - 1));
  return frame;
}

}  // namespace

nlohmann::ordered_json crashStackFrames(std::string_view stackTrace) {
  std::vector<nlohmann::ordered_json> frames;
  while (!stackTrace.empty()) {
    const std::size_t end = stackTrace.find('\n');
    std::string_view line = stackTrace.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (!line.empty()) frames.push_back(frameFromLine(line));
    if (end == std::string_view::npos) break;
    stackTrace.remove_prefix(end + 1);
  }
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) out.push_back(std::move(*it));
  return out;
}

nlohmann::ordered_json crashEventJson(const CrashEvent& event) {
  nlohmann::ordered_json json;
  json["event_id"] = event.eventId;
  json["timestamp"] = isoUtc(event.timestampMicros);
  json["platform"] = "native";
  json["level"] = event.level;
  json["environment"] = event.environment;
  if (!event.release.empty()) json["release"] = event.release;
  json["message"] = {{"formatted", event.message}};

  nlohmann::ordered_json exception;
  exception["type"] = event.errorType;
  exception["value"] = event.errorValue;
  if (event.stackTrace) {
    nlohmann::ordered_json frames = crashStackFrames(*event.stackTrace);
    if (!frames.empty()) exception["stacktrace"] = {{"frames", std::move(frames)}};
  }
  json["exception"] = {{"values", nlohmann::ordered_json::array({std::move(exception)})}};

  nlohmann::ordered_json crumbs = nlohmann::ordered_json::array();
  for (const auto& b : event.breadcrumbs)
    crumbs.push_back(nlohmann::ordered_json{{"timestamp", isoUtc(b.timestampMicros)}, {"message", b.message}});
  json["breadcrumbs"] = {{"values", std::move(crumbs)}};
  if (event.userId) json["user"] = {{"id", *event.userId}};
  if (event.buildId) json["tags"] = {{"build_id", *event.buildId}};
  json["sdk"] = {{"name", kCrashClientName}, {"version", build_settings::kVersion}};
  return json;
}

std::string buildCrashEnvelope(const CrashEvent& event, std::int64_t sentAtMicros) {
  // Invalid UTF-8 in a log line must not make the whole report unsendable.
  const std::string item = crashEventJson(event).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  nlohmann::ordered_json header{{"event_id", event.eventId}, {"sent_at", isoUtc(sentAtMicros)}};
  nlohmann::ordered_json itemHeader{{"type", "event"}, {"length", item.size()}, {"content_type", "application/json"}};
  return header.dump() + "\n" + itemHeader.dump() + "\n" + item + "\n";
}

std::string crashAuthHeader(const CrashDsn& dsn, std::string_view clientVersion) {
  return std::string("Sentry sentry_version=7, sentry_client=") + kCrashClientName + "/" + std::string(clientVersion) +
         ", sentry_key=" + dsn.publicKey;
}

}  // namespace tovra

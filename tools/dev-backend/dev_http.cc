#include "tools/dev-backend/dev_http.h"

#include <strings.h>

#include "app/core/async/scheduler.h"
#include "app/core/time/date_time.h"

namespace tovra::devbackend {

std::int64_t nowMicros() { return Scheduler::current().nowMicros(); }
std::int64_t nowSeconds() { return nowMicros() / 1'000'000; }

std::string isoNow() { return DateTime::fromMicrosecondsSinceEpoch(nowMicros(), true).toIso8601String(); }

LoopbackResponse jsonAnswer(int status, const Json& body) { return LoopbackResponse::json(status, body.dump()); }

LoopbackResponse authFailure(int status, const std::string& errorCode, const std::string& message) {
  return jsonAnswer(status, Json{{"code", status}, {"error_code", errorCode}, {"msg", message}});
}

LoopbackResponse restFailure(int status, const std::string& code, const std::string& message, const std::string& details) {
  return jsonAnswer(status, Json{{"code", code},
                                 {"details", details.empty() ? Json(nullptr) : Json(details)},
                                 {"hint", nullptr},
                                 {"message", message}});
}

std::string htmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::optional<std::string> bearerToken(const LoopbackRequest& request) {
  auto header = request.header("Authorization");
  if (!header || header->size() < 7 || strncasecmp(header->c_str(), "Bearer ", 7) != 0) return std::nullopt;
  std::string token = trim(header->substr(7));
  if (token.empty()) return std::nullopt;
  return token;
}

}  // namespace tovra::devbackend

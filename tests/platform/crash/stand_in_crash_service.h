// What the crash tests share about the stand-in crash service: its DSN and the event an envelope carries.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/stand_in_server.h"

namespace tovra::testing {

inline constexpr const char* kCrashKey = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kEnvelopePath = "/api/42/envelope/";

// The DSN of project 42 at a stand-in server on `port`.
inline std::string crashDsn(int port) {
  return "http://" + std::string(kCrashKey) + "@127.0.0.1:" + std::to_string(port) + "/42";
}

// Answers every envelope as accepted.
inline void acceptEnvelopes(StandInServer& server) {
  server.on("POST", kEnvelopePath, [](const LoopbackRequest&) { return LoopbackResponse::json(200, R"({"id":"x"})"); });
}

// The event item of an envelope (its third line).
inline nlohmann::ordered_json eventOf(const LoopbackRequest& request) {
  const std::string& body = request.body;
  const std::size_t first = body.find('\n');
  const std::size_t second = body.find('\n', first + 1);
  const std::size_t third = body.find('\n', second + 1);
  return nlohmann::ordered_json::parse(body.substr(second + 1, third - second - 1));
}

}  // namespace tovra::testing

// RotatingTokenEndpoint: an OAuth token endpoint on a stand-in server that rotates refresh tokens. Each
// refresh grant with the current refresh token is answered with a new access token and a new refresh
// token; a refresh token already traded (or never issued) is refused with "invalid_grant", as a service
// that rotates does. Access tokens it granted stay good; it tells whether a request carries one.
//
//   RotatingTokenEndpoint tokens("1//first");
//   tokens.serve(server, "/token");
//   server.on("GET", "/api", [&](const LoopbackRequest& r) { return tokens.authorizes(r) ? ok : unauthorized; });
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/http/url.h"
#include "tests/support/stand_in_server.h"

namespace tovra::testing {

class RotatingTokenEndpoint {
 public:
  explicit RotatingTokenEndpoint(std::string firstRefreshToken) : _state(std::make_shared<State>()) {
    _state->refreshToken = std::move(firstRefreshToken);
  }

  // Answers every POST to `path` on `server` from now on.
  void serve(StandInServer& server, const std::string& path) const {
    server.on("POST", path, [endpoint = *this](const LoopbackRequest& request) { return endpoint.answer(request); });
  }
  // What the endpoint answers `request` (a refresh grant); for a request the test held and releases.
  LoopbackResponse answer(const LoopbackRequest& request) const {
    State& state = *_state;
    std::string sent;
    for (const auto& [name, value] : parseQuery(request.body))
      if (name == "refresh_token") sent = value;
    state.sent.push_back(sent);
    if (sent != state.refreshToken) return LoopbackResponse::json(400, R"({"error":"invalid_grant"})");
    ++state.grants;
    state.refreshToken = "rotated-refresh-" + std::to_string(state.grants);
    state.accessTokens.push_back("rotated-access-" + std::to_string(state.grants));
    const nlohmann::json body = {
        {"access_token", state.accessTokens.back()}, {"refresh_token", state.refreshToken}, {"expires_in", 3599}};
    return LoopbackResponse::json(200, body.dump());
  }

  // Whether `request` carries an access token granted here.
  bool authorizes(const LoopbackRequest& request) const {
    for (const std::string& token : _state->accessTokens)
      if (request.header("Authorization") == "Bearer " + token) return true;
    return false;
  }
  // The refresh token of every grant asked for, in order.
  const std::vector<std::string>& refreshTokensSent() const { return _state->sent; }
  const std::string& refreshToken() const { return _state->refreshToken; }

 private:
  struct State {
    std::string refreshToken;
    std::vector<std::string> accessTokens;
    int grants = 0;
    std::vector<std::string> sent;
  };
  std::shared_ptr<State> _state;
};

}  // namespace tovra::testing

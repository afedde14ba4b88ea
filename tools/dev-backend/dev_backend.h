// DevBackend: a local stand-in for the hosted backend, speaking the subset the app uses:
//   /auth/v1       accounts and sessions (DevAuth)
//   /rest/v1       the tables, each caller seeing only its own rows and the shared ones (DevRest)
//   /functions/v1  "generate-ai-insights"
// Daily summaries are rewritten by the server whenever a day's category aggregates change.
//
// For tests and tools it keeps a log of the requests it received and can be told to answer some of
// them with a given status (an outage of one table, say). Both are reachable through this class when
// embedded, and through /_dev/requests and /_dev/scripts over HTTP; the server listens on 127.0.0.1 only.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/http/loopback_server.h"
#include "tools/dev-backend/dev_auth.h"
#include "tools/dev-backend/dev_rest.h"
#include "tools/dev-backend/dev_store.h"

namespace tovra::devbackend {

inline constexpr int kDefaultPort = 54321;
inline constexpr const char* kDemoEmail = "demo@tovra.local";

struct LoggedRequest {
  std::string method;
  std::string path;
  std::string query;  // as sent, without "?"
  HttpHeaders headers;
  std::string body;   // "[redacted]" for /auth/v1 requests, which carry passwords and tokens
  int status = 0;     // the status answered
};

// Answers requests to `method` (empty = any) whose path starts with `pathPrefix` with `status` and
// `body`, `times` times (0 or less = until cleared), before the normal handling.
struct ScriptedAnswer {
  std::string method;
  std::string pathPrefix;
  int status = 503;
  std::string body = R"({"message":"scripted failure"})";
  int times = -1;
};

class DevBackend {
 public:
  struct Options {
    int port = kDefaultPort;  // 0 picks a free port
    std::string databasePath = ":memory:";
    std::string anonKey;  // the client key; a bearer equal to it means "nobody signed in"
    std::chrono::seconds accessTokenLifetime{3600};
    int passwordIterations = 100'000;
    std::size_t requestLogLimit = 10'000;  // oldest entries are dropped beyond this
    std::function<void(const LoggedRequest&)> onRequest;  // e.g. a console line per request
  };

  // Opens the database and listens at once. Throws std::runtime_error when the port is taken and
  // sqlite::Error when the database cannot be opened.
  explicit DevBackend(Options options);
  DevBackend(const DevBackend&) = delete;
  DevBackend& operator=(const DevBackend&) = delete;

  int port() const { return _server.port(); }
  std::string baseUrl() const { return _server.baseUrl(); }

  // Creates the demo account (or gives it a new password) and returns its password.
  std::string seedDemoAccount() { return _auth.seedAccount(kDemoEmail); }
  std::optional<std::string> userIdForEmail(const std::string& email) { return _auth.userIdForEmail(email); }

  const std::deque<LoggedRequest>& requests() const { return _log; }
  // The logged requests with this method (empty = any) whose path starts with `pathPrefix`.
  std::vector<LoggedRequest> requestsTo(const std::string& method, const std::string& pathPrefix) const;
  void clearRequests() { _log.clear(); }
  void script(ScriptedAnswer answer) { _scripts.push_back(std::move(answer)); }
  void clearScripts() { _scripts.clear(); }

  // Every row of a REST table, whoever owns it.
  std::vector<Json> tableRows(const std::string& table);
  DevStore& store() { return _store; }

 private:
  LoopbackResponse _handle(const LoopbackRequest& request);
  LoopbackResponse _dispatch(const LoopbackRequest& request);
  LoopbackResponse _function(const LoopbackRequest& request);
  LoopbackResponse _admin(const LoopbackRequest& request);
  std::optional<LoopbackResponse> _scripted(const LoopbackRequest& request);
  void _record(const LoopbackRequest& request, int status);

  Options _options;
  DevStore _store;
  DevAuth _auth;
  DevRest _rest;
  std::deque<LoggedRequest> _log;
  std::vector<ScriptedAnswer> _scripts;
  LoopbackServer _server;  // last: stops before the rest goes away
};

}  // namespace tovra::devbackend

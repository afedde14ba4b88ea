// AuthenticatedHttpClient: the sender at the bottom of the hosted-backend traffic. The upload queue
// hands it every request: those sent at once, stored jobs on their first send, and stored jobs sent
// again minutes or days later. Stored jobs keep no credentials (the queue stores the "Authorization" and
// "apikey" headers empty), so just before a request goes out this client puts in the current session's
// access token and the client key, refreshing a session that expires within 30 seconds. Paths that
// contain "/auth/" are left alone and never trigger a refresh.
//
// On the way out it applies omitNullTimestamps; on the way back it logs every error answer (status 400
// and up) with its status, method, URL without query, and the error fields of its body, and returns the
// answer with its whole body. UI thread only.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/core/async/task.h"
#include "app/core/http/http_client.h"
#include "app/platform/backend/backend_auth.h"
#include "app/platform/backend/http_sender.h"

namespace tovra {

class AuthenticatedHttpClient final : public HttpSender, public std::enable_shared_from_this<AuthenticatedHttpClient> {
 public:
  static constexpr const char* kTag = "AuthenticatedHttpClient";
  static constexpr Duration kRefreshMargin = std::chrono::seconds(30);

  // `inner` sends the requests (a plain client in the app).
  static std::shared_ptr<AuthenticatedHttpClient> create(std::shared_ptr<HttpSender> inner, std::string clientKey);
  // Over a default HTTP client of its own.
  static std::shared_ptr<AuthenticatedHttpClient> overDefaultClient(std::string clientKey);

  // Where the current session comes from. Until it is set, the header step logs its warning and the
  // request goes out with the headers it has. `auth` must outlive this client.
  void setBackendAuth(BackendAuth* auth) { _auth = auth; }

  Task<HttpResponse> send(HttpRequest request) override;

 private:
  AuthenticatedHttpClient(std::shared_ptr<HttpSender> inner, std::string clientKey)
      : _inner(std::move(inner)), _clientKey(std::move(clientKey)) {}
  static Task<HttpResponse> _send(std::shared_ptr<AuthenticatedHttpClient> self, HttpRequest request);
  static Task<void> _updateHeaders(std::shared_ptr<AuthenticatedHttpClient> self, HttpRequest* request);

  std::shared_ptr<HttpSender> _inner;
  std::string _clientKey;
  BackendAuth* _auth = nullptr;
};

// A POST to a REST table (/rest/v1/, not /rest/v1/rpc/) whose body is a JSON object holding
// "created_at" or "updated_at" with the value null comes back without those null entries, the other
// entries in their order; any other request comes back unchanged. The body keeps its charset.
HttpRequest omitNullTimestamps(HttpRequest request);

// The error fields of a backend error body (code, message, error, hint, …) for a log line; never the rest
// of the body, which may carry tokens or row data.
std::string errorBodyForLog(const std::string& body);

}  // namespace tovra

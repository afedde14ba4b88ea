// The one request routine of the sync services: a request over HttpClient whose failures are values.
//
// A request that got no answer at all (refused, time-out, TLS) is "no response"; an answer with a status
// the service does not count as success is a failed status. Both leave the service's local state alone;
// neither is logged here (the services write no log lines). A URL that is not http(s) is a programming
// error and still throws.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/http/http_client.h"

namespace tovra {

struct SyncResponse {
  // None when no answer came.
  std::optional<HttpResponse> response;

  // An answer with a 2xx status.
  bool succeeded() const { return response && response->isSuccess(); }
  // "no response" or "status <code>": safe to log (no URL, no body).
  std::string failureReason() const;
};

Task<SyncResponse> sendSyncRequest(std::shared_ptr<HttpClient> client, HttpRequest request);

}  // namespace tovra

#include "app/services/integrations/sync_request.h"

#include <utility>

namespace tovra {

std::string SyncResponse::failureReason() const {
  if (!response) return "no response";
  return "status " + std::to_string(response->status);
}

Task<SyncResponse> sendSyncRequest(std::shared_ptr<HttpClient> client, HttpRequest request) {
  SyncResponse out;
  try {
    out.response = co_await client->send(std::move(request));
  } catch (const HttpTransportError&) {
    out.response.reset();
  }
  co_return out;
}

}  // namespace tovra

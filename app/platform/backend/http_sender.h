// HttpSender: the one door through which the backend client's HTTP traffic goes.
//
// The app hands the client the upload queue's sender (which stores writes before sending them and puts
// the current session's credentials in at the last moment); tests and tools hand it a plain one.
#pragma once

#include <string_view>

#include "app/core/async/task.h"
#include "app/core/http/http_client.h"

namespace tovra {

// Marks the answer of a sender that keeps a write to send it later (the upload queue, behind an older
// write of the same record or until its user is signed in again): no failure of the write itself.
inline constexpr std::string_view kHeldForLaterHeader = "X-Held-For-Later";

class HttpSender {
 public:
  virtual ~HttpSender() = default;
  // Every HTTP status comes back as a response; no response at all throws (HttpTransportError).
  virtual Task<HttpResponse> send(HttpRequest request) = 0;
};

// Sends straight through an HttpClient, which must outlive it.
class HttpClientSender final : public HttpSender {
 public:
  explicit HttpClientSender(HttpClient& client) : _client(&client) {}
  Task<HttpResponse> send(HttpRequest request) override { return _client->send(std::move(request)); }

 private:
  HttpClient* _client;
};

}  // namespace tovra

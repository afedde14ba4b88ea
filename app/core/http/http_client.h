// HttpClient: HTTP requests on the UI thread's GLib main loop (libsoup), awaited as coroutines.
//
//   HttpRequest request{.method = "GET", .url = appendQuery(base, {{"q", text}})};
//   HttpResponse r = co_await http.send(std::move(request));
//
// (Build the request in a named local: g++ 12 mishandles braced temporaries inside a co_await.)
//
// Every HTTP status, 4xx and 5xx included, comes back as a response. A request that never got one
// (refused connection, unknown host, time-out, TLS failure, cancellation) throws HttpTransportError, so
// callers can tell "the server said no" from "we could not ask". No threads: the work is driven by the
// main loop, and each request in flight counts as pending work, so virtual time never skips a reply.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"
#include "app/core/http/http_headers.h"

typedef struct _SoupSession SoupSession;
typedef struct _GCancellable GCancellable;

namespace tovra {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;  // sent in this order; a Content-Type here types the body
  std::string body;     // bytes
  std::optional<Duration> timeout;  // the whole exchange; the client's default when unset
  // Redirects the client follows, each hop a request of its own with credentials kept to the first
  // request's origin (follow_redirects.h); past the limit the 3xx comes back as the response.
  int maxRedirects = 5;
};

struct HttpResponse {
  int status = 0;
  HttpHeaders headers;
  std::string body;

  bool isSuccess() const { return status >= 200 && status < 300; }
  std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
};

class HttpTransportError : public std::runtime_error {
 public:
  enum class Kind { connection, timeout, tls, cancelled };
  HttpTransportError(Kind kind, const std::string& message) : std::runtime_error(message), _kind(kind) {}
  Kind kind() const noexcept { return _kind; }

 private:
  Kind _kind;
};

class HttpClient {
 public:
  struct Options {
    Duration timeout = std::chrono::seconds(30);      // per request, unless the request sets its own
    Duration idleTimeout = std::chrono::seconds(60);  // how long an unused kept-alive connection stays open
  };

  HttpClient();
  explicit HttpClient(Options options);
  // Cancels the requests still in flight; their callers get HttpTransportError (cancelled).
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Throws std::invalid_argument for a URL that is not http(s), HttpTransportError when no response came.
  Task<HttpResponse> send(HttpRequest request);

 private:
  // One exchange; a 3xx is the response.
  Task<HttpResponse> _sendOnce(HttpRequest request);

  Options _options;
  SoupSession* _session;
  // Cancellables of the requests in flight (each holds a reference), shared with their callbacks.
  std::shared_ptr<std::set<GCancellable*>> _inFlight;
};

}  // namespace tovra

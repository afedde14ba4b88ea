// LoopbackServer: a small HTTP server on 127.0.0.1 only, driven by the UI thread's main loop.
//
// Used where something on this machine talks to the app: the sign-in redirect, the local agent server,
// the development backend, and the stand-in servers of the tests. It never listens on any other
// interface. Handlers see the whole request (the body read up to a size bound) and answer with a status,
// headers and a body; an async handler may take its time without holding up other requests.
//
// Anything on the machine can connect, so each connection is held only as long as it is useful: every
// answer closes its connection (a keep-alive connection whose client hung up was never closed by the
// HTTP library, one descriptor lost per client), a connection that sends no whole request (head and
// body) in time is closed, and a body over the size bound is answered and its connection closed without
// reading it on. Past a bound of open connections, a new one takes the place of the oldest that has not
// yet sent a whole request, so that idle or slow connections held by one process never lock the others
// out; only when every open connection has sent its request is a new one refused at once.
#pragma once

#include <glib.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"
#include "app/core/http/http_headers.h"
#include "app/core/http/url.h"

typedef struct _GSocketConnection GSocketConnection;
typedef struct _GSocketService GSocketService;
typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;

namespace tovra {

struct LoopbackRequest {
  std::string method;
  std::string path;      // decoded
  std::string rawPath;   // as sent, escapes kept
  std::string rawQuery;  // as sent, without the "?"
  QueryParameters query;  // decoded, in order
  HttpHeaders headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
  std::optional<std::string> queryValue(std::string_view name) const;
};

struct LoopbackResponse {
  int status = 200;
  HttpHeaders headers;  // a Content-Type here types the body
  std::string body;

  static LoopbackResponse text(int status, std::string body);
  static LoopbackResponse json(int status, std::string body);
};

class LoopbackServer {
 public:
  using Handler = std::function<LoopbackResponse(const LoopbackRequest&)>;
  using AsyncHandler = std::function<Task<LoopbackResponse>(LoopbackRequest)>;

  struct Options {
    int port = 0;                          // 0 picks a free port
    // Larger bodies are answered 413 without reaching a handler, and their connections closed at once.
    std::size_t maxRequestBytes = 1 << 20;
    // A connection that has not sent a whole request, head and body, this long after it was taken is
    // closed. Measured on the current Scheduler, as the idle time is.
    Duration requestTimeout = std::chrono::seconds(10);
    // A connection that goes this long after our answer is given without taking all of it in is closed.
    Duration idleTimeout = std::chrono::seconds(30);
    // Connections open at once; one more closes the oldest without a whole request, or is answered 503
    // and closed when there is none.
    std::size_t maxConnections = 64;
  };

  // Listens at once. Throws std::runtime_error when the port cannot be bound (in use, not permitted).
  explicit LoopbackServer(Options options);
  LoopbackServer() : LoopbackServer(Options{}) {}
  // Stops listening and drops open connections; async handlers still running finish without answering.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // A handler for `path` also serves the paths below it ("/a" serves "/a/b", not "/ab"); the longest
  // registered path wins, and "/" catches everything. A path nobody handles is answered 404. A handler
  // that throws is answered 500.
  void handle(const std::string& path, Handler handler);
  void handleAsync(const std::string& path, AsyncHandler handler);

  int port() const { return _port; }
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;
  // Stops listening and closes every connection. Safe to call twice.
  void stop();
  // Connections accepted and not yet closed.
  std::size_t openConnections() const;

 private:
  struct Route {
    Handler sync;
    AsyncHandler async;
  };
  struct Connections;
  static int _onIncoming(GSocketService*, GSocketConnection* connection, gpointer source, gpointer self);
  static void _onRequest(SoupServer*, SoupServerMessage*, const char*, GHashTable*, gpointer self);
  static void _onHeaders(SoupServer*, SoupServerMessage*, const char*, GHashTable*, gpointer self);
  const Route* _routeFor(const std::string& path) const;

  Options _options;
  GSocketService* _listener = nullptr;
  SoupServer* _server = nullptr;
  std::shared_ptr<Connections> _connections;
  int _port = 0;
  std::map<std::string, Route> _routes;
  // Cleared on stop: async handlers that finish later check it before answering.
  std::shared_ptr<bool> _alive;
};

}  // namespace tovra

#include "app/core/http/loopback_server.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"

namespace tovra {
namespace {

constexpr const char* kTag = "LoopbackServer";
constexpr const char* kBodyKey = "tovra-loopback-body";
constexpr const char* kGoneKey = "tovra-loopback-gone";
constexpr const char* kRefusedKey = "tovra-loopback-refused";

// The request body as it arrives, kept by us so that an oversized body is never held in memory.
struct BodyBuffer {
  std::string data;
  std::size_t limit = 0;
  bool tooLarge = false;
  // Answers 413 on the connection the body comes on and shuts it; false when that connection is gone.
  std::function<bool()> refuseAtOnce;
};

void onChunk(SoupServerMessage* message, GBytes* chunk, gpointer) {
  auto* buffer = static_cast<BodyBuffer*>(g_object_get_data(G_OBJECT(message), kBodyKey));
  if (!buffer || buffer->tooLarge) return;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(chunk, &size));
  if (buffer->data.size() + size > buffer->limit) {
    buffer->tooLarge = true;
    buffer->data.clear();
    buffer->data.shrink_to_fit();
    // Answered now and closed: reading the rest of a body sent as fast as the machine allows held the
    // main loop for up to a second.
    if (buffer->refuseAtOnce && buffer->refuseAtOnce()) {
      g_object_set_data(G_OBJECT(message), kRefusedKey, GINT_TO_POINTER(1));
      soup_server_message_set_status(message, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, nullptr);
    }
    return;
  }
  if (data) buffer->data.append(data, size);
}

void onDisconnected(SoupServerMessage* message, gpointer) {
  g_object_set_data(G_OBJECT(message), kGoneKey, GINT_TO_POINTER(1));
}

bool isGone(SoupServerMessage* message) { return g_object_get_data(G_OBJECT(message), kGoneKey) != nullptr; }

guint16 portOf(GSocketAddress* address) {
  return address && G_IS_INET_SOCKET_ADDRESS(address) ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(address))
                                                      : 0;
}

// The client's whole address and port. The port alone is not enough: clients from two loopback
// addresses (127.0.0.1 and 127.0.0.2) may use the same one.
std::string endpointOf(GSocketAddress* address) {
  if (!address || !G_IS_INET_SOCKET_ADDRESS(address)) return {};
  gchar* host = g_inet_address_to_string(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(address)));
  std::string endpoint = std::string(host) + " " + std::to_string(portOf(address));
  g_free(host);
  return endpoint;
}

// Written straight to the socket: a refusal must not wait for a body the client may never send, nor
// read on through one it is still sending.
void answerAndShutDown(GSocket* socket, int status, const char* reason, std::string_view body = {}) {
  std::string raw = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nConnection: close\r\n";
  if (!body.empty()) raw += "Content-Type: text/plain\r\n";
  raw += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  raw += body;
  // Nothing was written to the socket before: its empty buffer takes a few bytes at once.
  g_socket_send(socket, raw.data(), raw.size(), nullptr, nullptr);
  g_socket_shutdown(socket, TRUE, TRUE, nullptr);
}

// A Content-Length we can trust: one value, decimal digits only, short enough to hold.
enum class LengthCheck { fine, tooLarge, bad };

LengthCheck checkContentLength(SoupMessageHeaders* headers, std::size_t limit) {
  const char* value = soup_message_headers_get_list(headers, "Content-Length");
  if (!value) return LengthCheck::fine;
  const std::string_view text(value);
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return LengthCheck::bad;
  return std::stoull(std::string(text)) > limit ? LengthCheck::tooLarge : LengthCheck::fine;
}

constexpr char kTooLargeBody[] = "Request too large";

void refuseTooLarge(SoupServerMessage* message) {
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection", "close");
  soup_server_message_set_status(message, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, nullptr);
  soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, kTooLargeBody,
                                   sizeof(kTooLargeBody) - 1);
}

void onRequestStarted(SoupServer*, SoupServerMessage* message, gpointer) {
  // Every answer closes its connection, the ones the HTTP library writes by itself included.
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection", "close");
}

void applyResponse(SoupServerMessage* message, const LoopbackResponse& response) {
  const int status = response.status >= 100 && response.status <= 599 ? response.status : 500;
  soup_server_message_set_status(message, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  std::optional<std::string> contentType;
  for (const auto& [name, value] : response.headers) {
    if (strcasecmp(name.c_str(), "Content-Type") == 0)
      contentType = value;
    else if (strcasecmp(name.c_str(), "Connection") != 0)
      soup_message_headers_append(headers, name.c_str(), value.c_str());  // "Connection: close" is set already
  }
  soup_server_message_set_response(message, contentType ? contentType->c_str() : nullptr, SOUP_MEMORY_COPY,
                                   response.body.data(), response.body.size());
}

// Holds a reference to a message while an async handler works on it.
class MessageRef {
 public:
  explicit MessageRef(SoupServerMessage* m) : _m(SOUP_SERVER_MESSAGE(g_object_ref(m))) {}
  MessageRef(MessageRef&& other) noexcept : _m(std::exchange(other._m, nullptr)) {}
  MessageRef(const MessageRef&) = delete;
  ~MessageRef() {
    if (_m) g_object_unref(_m);
  }
  SoupServerMessage* get() const { return _m; }

 private:
  SoupServerMessage* _m;
};

// Whether the handler answered before the request handler returned; if not, the message was paused.
struct AsyncAnswer {
  bool answered = false;
  bool paused = false;
  std::function<void()> onAnswered;  // starts the connection's idle clock for the write
};

Task<void> answerLater(LoopbackServer::AsyncHandler handler, LoopbackRequest request, MessageRef message,
                       std::shared_ptr<bool> alive, std::shared_ptr<AsyncAnswer> progress) {
  LoopbackResponse response;
  try {
    response = co_await handler(std::move(request));
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Handler failed", e.what());
    response = LoopbackResponse::text(500, "Internal error");
  } catch (...) {
    response = LoopbackResponse::text(500, "Internal error");
  }
  if (!*alive || isGone(message.get())) co_return;
  applyResponse(message.get(), response);
  progress->answered = true;
  if (progress->onAnswered) progress->onAnswered();
  if (progress->paused) soup_server_message_unpause(message.get());
}

LoopbackRequest readRequest(SoupServerMessage* message) {
  LoopbackRequest request;
  request.method = soup_server_message_get_method(message);
  GUri* uri = soup_server_message_get_uri(message);
  request.rawPath = g_uri_get_path(uri);
  request.path = decodeUriComponent(request.rawPath);
  if (request.path.empty()) request.path = "/";
  if (const char* query = g_uri_get_query(uri)) {
    request.rawQuery = query;
    request.query = parseQuery(request.rawQuery);
  }
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
  const char* name;
  const char* value;
  while (soup_message_headers_iter_next(&iter, &name, &value)) request.headers.emplace_back(name, value);
  if (auto* buffer = static_cast<BodyBuffer*>(g_object_get_data(G_OBJECT(message), kBodyKey)))
    request.body = std::move(buffer->data);
  return request;
}

}  // namespace

// The open connections, each with its deadline timer. Shared with the timers and with the notices that
// tell when the HTTP library has let go of a connection, both of which can outlive the server.
struct LoopbackServer::Connections {
  struct Entry {
    std::string remote;  // endpointOf the client
    std::uint64_t taken = 0;  // the order connections were taken in
    Scheduler::TimerId timer = 0;
    bool requestIn = false;  // a whole request, head and body, came
    bool expired = false;  // shut down by us (its time ran out, or it was refused): what it sent is not handled
  };

  Scheduler* scheduler = nullptr;
  Duration request{};
  Duration idle{};
  std::uint64_t taken = 0;
  std::map<GSocketConnection*, Entry> open;

  // The connection a request came on. The HTTP library gives no socket for a connection handed to it
  // as a stream, but hands back the client address it was given, which no two open connections share.
  GSocketConnection* of(SoupServerMessage* message) const {
    const std::string remote = endpointOf(soup_server_message_get_remote_address(message));
    if (remote.empty()) return nullptr;
    for (const auto& [connection, entry] : open)
      if (entry.remote == remote) return connection;
    return nullptr;
  }

  void stopTimer(GSocketConnection* connection) {
    auto found = open.find(connection);
    if (found == open.end() || !found->second.timer) return;
    scheduler->cancel(found->second.timer);
    found->second.timer = 0;
  }

  // Shuts `connection` down, which the HTTP library reads as the client's hang-up and closes; with a
  // status, that answer is written first.
  void shutDown(GSocketConnection* connection, int status = 0, const char* reason = nullptr,
                std::string_view body = {}) {
    auto found = open.find(connection);
    if (found == open.end() || found->second.expired) return;
    stopTimer(connection);
    found->second.expired = true;
    GSocket* socket = g_socket_connection_get_socket(connection);
    if (status)
      answerAndShutDown(socket, status, reason, body);
    else
      g_socket_shutdown(socket, TRUE, TRUE, nullptr);
  }

  // Connections not yet shut down by us.
  std::size_t live() const {
    return static_cast<std::size_t>(
        std::count_if(open.begin(), open.end(), [](const auto& entry) { return !entry.second.expired; }));
  }

  // The connection taken first of those still waiting for a whole request; null when none is.
  GSocketConnection* oldestWithoutRequest() const {
    GSocketConnection* oldest = nullptr;
    std::uint64_t takenFirst = 0;
    for (const auto& [connection, entry] : open)
      if (!entry.expired && !entry.requestIn && (!oldest || entry.taken < takenFirst)) {
        oldest = connection;
        takenFirst = entry.taken;
      }
    return oldest;
  }

  // Starts the clock of `connection` again, for `limit`; when it runs out the connection is shut down.
  static void arm(const std::shared_ptr<Connections>& self, GSocketConnection* connection, Duration limit) {
    auto found = self->open.find(connection);
    if (found == self->open.end()) return;
    if (found->second.timer) self->scheduler->cancel(found->second.timer);
    std::weak_ptr<Connections> weak = self;
    found->second.timer = self->scheduler->schedule(limit, [weak, connection] {
      std::shared_ptr<Connections> table = weak.lock();
      if (!table) return;
      auto entry = table->open.find(connection);
      if (entry == table->open.end()) return;
      entry->second.timer = 0;
      table->shutDown(connection);
    });
  }
  static void arm(const std::shared_ptr<Connections>& self, GSocketConnection* connection) {
    arm(self, connection, self->idle);
  }

  // Tells the table when the HTTP library lets go of a connection (it closed it).
  struct ReleaseNotice {
    std::weak_ptr<Connections> table;
    GSocketConnection* connection;
  };
  static void onReleased(gpointer data, GObject*) {
    std::unique_ptr<ReleaseNotice> notice(static_cast<ReleaseNotice*>(data));
    std::shared_ptr<Connections> table = notice->table.lock();
    if (!table) return;
    table->stopTimer(notice->connection);
    table->open.erase(notice->connection);
  }

  void stopAll() {
    for (auto& [connection, entry] : open) {
      if (entry.timer) scheduler->cancel(entry.timer);
      entry.timer = 0;
    }
  }
};

std::optional<std::string> LoopbackRequest::queryValue(std::string_view name) const {
  for (const auto& [key, value] : query)
    if (key == name) return value;
  return std::nullopt;
}

LoopbackResponse LoopbackResponse::text(int status, std::string body) {
  return LoopbackResponse{status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::move(body)};
}

LoopbackResponse LoopbackResponse::json(int status, std::string body) {
  return LoopbackResponse{status, {{"Content-Type", "application/json"}}, std::move(body)};
}

LoopbackServer::LoopbackServer(Options options)
    : _options(options), _connections(std::make_shared<Connections>()), _alive(std::make_shared<bool>(true)) {
  _connections->scheduler = &Scheduler::current();
  _connections->request = options.requestTimeout;
  _connections->idle = options.idleTimeout;
  // Connections are accepted here and handed to the HTTP library, so that each one can be counted,
  // timed and closed; the library itself never listens.
  _listener = g_socket_service_new();
  g_socket_listener_set_backlog(G_SOCKET_LISTENER(_listener), static_cast<int>(options.maxConnections));
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);  // 127.0.0.1, never a wildcard
  GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(options.port));
  GSocketAddress* bound = nullptr;
  GError* error = nullptr;
  const bool listening = g_socket_listener_add_address(G_SOCKET_LISTENER(_listener), address, G_SOCKET_TYPE_STREAM,
                                                       G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
  g_object_unref(address);
  g_object_unref(loopback);
  if (!listening) {
    std::string message = "Could not listen on 127.0.0.1:" + std::to_string(options.port) + ": " + error->message;
    g_error_free(error);
    g_object_unref(_listener);
    _listener = nullptr;
    throw std::runtime_error(message);
  }
  _port = portOf(bound);
  g_object_unref(bound);

  // Paths as sent: they are decoded once, below, and "%2F" inside a segment stays told apart from "/".
  _server = soup_server_new("raw-paths", TRUE, nullptr);
  g_signal_connect(_server, "request-started", G_CALLBACK(onRequestStarted), nullptr);
  soup_server_add_early_handler(_server, nullptr, &LoopbackServer::_onHeaders, this, nullptr);
  soup_server_add_handler(_server, nullptr, &LoopbackServer::_onRequest, this, nullptr);
  g_signal_connect(_listener, "incoming", G_CALLBACK(&LoopbackServer::_onIncoming), this);
  g_socket_service_start(_listener);
}

LoopbackServer::~LoopbackServer() {
  stop();
  if (_server) g_object_unref(_server);
}

void LoopbackServer::stop() {
  *_alive = false;
  if (_listener) {
    g_socket_service_stop(_listener);
    g_socket_listener_close(G_SOCKET_LISTENER(_listener));
    g_signal_handlers_disconnect_by_data(_listener, this);
    g_object_unref(_listener);
    _listener = nullptr;
  }
  _connections->stopAll();
  if (_server) soup_server_disconnect(_server);
}

std::size_t LoopbackServer::openConnections() const { return _connections->open.size(); }

int LoopbackServer::_onIncoming(GSocketService*, GSocketConnection* connection, gpointer, gpointer data) {
  auto* self = static_cast<LoopbackServer*>(data);
  GSocket* socket = g_socket_connection_get_socket(connection);
  if (self->_connections->live() >= self->_options.maxConnections) {
    // Idle or slow connections must not lock out a client that asks: the oldest one still to send a
    // whole request makes room, whether it stalls in its head or in its body. Connections that sent
    // theirs are working, and are left to finish.
    GSocketConnection* oldest = self->_connections->oldestWithoutRequest();
    if (!oldest) {
      answerAndShutDown(socket, 503, "Service Unavailable");
      g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
      return TRUE;
    }
    self->_connections->shutDown(oldest);
  }
  GSocketAddress* local = g_socket_connection_get_local_address(connection, nullptr);
  GSocketAddress* remote = g_socket_connection_get_remote_address(connection, nullptr);
  const std::string endpoint = endpointOf(remote);
  // No two live connections share a client address and port: one that still holds this one is closed,
  // only not yet let go of by the HTTP library, and must not take this one's requests.
  for (auto& [older, entry] : self->_connections->open)
    if (entry.remote == endpoint) entry.remote.clear();
  self->_connections->open[connection] = Connections::Entry{.remote = endpoint, .taken = ++self->_connections->taken};
  g_object_weak_ref(G_OBJECT(connection), &Connections::onReleased,
                    new Connections::ReleaseNotice{self->_connections, connection});
  // One deadline for head and body: a body promised and then trickled must not hold a place longer.
  Connections::arm(self->_connections, connection, self->_connections->request);
  GError* error = nullptr;
  if (!soup_server_accept_iostream(self->_server, G_IO_STREAM(connection), local, remote, &error)) {
    AppLogger::warning(kTag, "Could not take a connection", error ? error->message : "");
    if (error) g_error_free(error);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  }
  if (local) g_object_unref(local);
  if (remote) g_object_unref(remote);
  return TRUE;
}

std::string LoopbackServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }

void LoopbackServer::handle(const std::string& path, Handler handler) { _routes[path] = Route{std::move(handler), {}}; }

void LoopbackServer::handleAsync(const std::string& path, AsyncHandler handler) {
  _routes[path] = Route{{}, std::move(handler)};
}

const LoopbackServer::Route* LoopbackServer::_routeFor(const std::string& path) const {
  const Route* best = nullptr;
  std::size_t bestLength = 0;
  for (const auto& [prefix, route] : _routes) {
    const bool matches = path == prefix || prefix == "/" ||
                         (path.starts_with(prefix) && (prefix.ends_with('/') || path[prefix.size()] == '/'));
    if (matches && (!best || prefix.size() > bestLength)) {
      best = &route;
      bestLength = prefix.size();
    }
  }
  return best;
}

void LoopbackServer::_onHeaders(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
  auto* self = static_cast<LoopbackServer*>(data);
  g_signal_connect(message, "disconnected", G_CALLBACK(onDisconnected), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  // The body is collected by onChunk, not by libsoup, so an oversized one is dropped as it arrives.
  soup_message_body_set_accumulate(soup_server_message_get_request_body(message), FALSE);
  GSocketConnection* connection = self->_connections->of(message);
  if (connection && self->_connections->open[connection].expired) {
    // Its head was still on its way when it was shut down: nothing more is read or answered.
    g_object_set_data(G_OBJECT(message), kRefusedKey, GINT_TO_POINTER(1));
    soup_server_message_set_status(message, SOUP_STATUS_REQUEST_TIMEOUT, nullptr);
    return;
  }
  const LengthCheck length = checkContentLength(headers, self->_options.maxRequestBytes);
  if (length != LengthCheck::fine) {
    // Answered now and closed: the library would otherwise wait for a body whose end it cannot know, or
    // read on, on this thread, through one too large to take.
    const bool bad = length == LengthCheck::bad;
    g_object_set_data(G_OBJECT(message), kRefusedKey, GINT_TO_POINTER(1));
    if (bad)
      soup_server_message_set_status(message, SOUP_STATUS_BAD_REQUEST, nullptr);
    else
      refuseTooLarge(message);
    if (connection && bad) self->_connections->shutDown(connection, 400, "Bad Request");
    if (connection && !bad) self->_connections->shutDown(connection, 413, "Payload Too Large", kTooLargeBody);
    return;
  }
  auto* buffer = new BodyBuffer();
  buffer->limit = self->_options.maxRequestBytes;
  if (connection) {
    std::weak_ptr<Connections> weak = self->_connections;
    buffer->refuseAtOnce = [weak, connection] {
      std::shared_ptr<Connections> table = weak.lock();
      if (!table || !table->open.contains(connection)) return false;
      table->shutDown(connection, 413, "Payload Too Large", kTooLargeBody);
      return true;
    };
  }
  g_object_set_data_full(G_OBJECT(message), kBodyKey, buffer, [](gpointer p) { delete static_cast<BodyBuffer*>(p); });
  g_signal_connect(message, "got-chunk", G_CALLBACK(onChunk), nullptr);
}

void LoopbackServer::_onRequest(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
  auto* self = static_cast<LoopbackServer*>(data);
  if (g_object_get_data(G_OBJECT(message), kRefusedKey)) return;  // answered on the socket already
  if (soup_server_message_get_status(message) != 0) return;       // refused from the headers, body dropped
  // The whole request is in: from here the wait is ours, until the answer is handed over.
  GSocketConnection* connection = self->_connections->of(message);
  if (connection && self->_connections->open[connection].expired) {
    // The library reads a request cut off by the shutdown as if it had ended there.
    soup_server_message_set_status(message, SOUP_STATUS_REQUEST_TIMEOUT, nullptr);
    return;
  }
  if (connection) {
    self->_connections->open[connection].requestIn = true;  // working now: it no longer gives way
    self->_connections->stopTimer(connection);
  }
  auto* buffer = static_cast<BodyBuffer*>(g_object_get_data(G_OBJECT(message), kBodyKey));
  if (buffer && buffer->tooLarge) {
    refuseTooLarge(message);
    if (connection) Connections::arm(self->_connections, connection);
    return;
  }
  // A connection closed mid-body (its request time ran out, or the client hung up) still reaches here
  // with what had come: a cut request is never handled.
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
      static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers)) != (buffer ? buffer->data.size() : 0)) {
    soup_server_message_set_status(message, SOUP_STATUS_BAD_REQUEST, nullptr);
    return;
  }
  LoopbackRequest request = readRequest(message);
  const Route* route = self->_routeFor(request.path);
  if (!route) {
    applyResponse(message, LoopbackResponse::text(404, "Not found"));
    if (connection) Connections::arm(self->_connections, connection);
    return;
  }
  if (route->async) {
    // A handler that answers at once (one that never waits) is sent without a pause: unpausing costs
    // the connection another turn of the main loop.
    auto progress = std::make_shared<AsyncAnswer>();
    if (connection) {
      std::weak_ptr<Connections> table = self->_connections;
      progress->onAnswered = [table, connection] {
        if (std::shared_ptr<Connections> open = table.lock()) Connections::arm(open, connection);
      };
    }
    spawn(answerLater(route->async, std::move(request), MessageRef(message), self->_alive, progress), kTag);
    if (!progress->answered) {
      soup_server_message_pause(message);
      progress->paused = true;
    }
    return;
  }
  LoopbackResponse response;
  try {
    response = route->sync(request);
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Handler failed", e.what());
    response = LoopbackResponse::text(500, "Internal error");
  } catch (...) {
    response = LoopbackResponse::text(500, "Internal error");
  }
  applyResponse(message, response);
  if (connection) Connections::arm(self->_connections, connection);
}

}  // namespace tovra

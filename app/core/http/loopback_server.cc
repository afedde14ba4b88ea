#include "app/core/http/loopback_server.h"

#include <libsoup/soup.h>
#include <strings.h>

#include <stdexcept>
#include <utility>

#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"

namespace tovra {
namespace {

constexpr const char* kTag = "LoopbackServer";
constexpr const char* kBodyKey = "tovra-loopback-body";
constexpr const char* kGoneKey = "tovra-loopback-gone";

// The request body as it arrives, kept by us so that an oversized body is never held in memory.
struct BodyBuffer {
  std::string data;
  std::size_t limit = 0;
  bool tooLarge = false;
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
    return;
  }
  if (data) buffer->data.append(data, size);
}

void onDisconnected(SoupServerMessage* message, gpointer) {
  g_object_set_data(G_OBJECT(message), kGoneKey, GINT_TO_POINTER(1));
}

bool isGone(SoupServerMessage* message) { return g_object_get_data(G_OBJECT(message), kGoneKey) != nullptr; }

void refuseTooLarge(SoupServerMessage* message) {
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection", "close");
  static constexpr char kBody[] = "Request too large";
  soup_server_message_set_status(message, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, nullptr);
  soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, kBody, sizeof(kBody) - 1);
}

void applyResponse(SoupServerMessage* message, const LoopbackResponse& response) {
  const int status = response.status >= 100 && response.status <= 599 ? response.status : 500;
  soup_server_message_set_status(message, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  std::optional<std::string> contentType;
  for (const auto& [name, value] : response.headers) {
    if (strcasecmp(name.c_str(), "Content-Type") == 0)
      contentType = value;
    else
      soup_message_headers_append(headers, name.c_str(), value.c_str());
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
  if (progress->paused) soup_server_message_unpause(message.get());
}

LoopbackRequest readRequest(SoupServerMessage* message) {
  LoopbackRequest request;
  request.method = soup_server_message_get_method(message);
  GUri* uri = soup_server_message_get_uri(message);
  request.path = decodeUriComponent(g_uri_get_path(uri));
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

LoopbackServer::LoopbackServer(Options options) : _options(options), _alive(std::make_shared<bool>(true)) {
  _server = soup_server_new(nullptr, nullptr);
  soup_server_add_early_handler(_server, nullptr, &LoopbackServer::_onHeaders, this, nullptr);
  soup_server_add_handler(_server, nullptr, &LoopbackServer::_onRequest, this, nullptr);
  GError* error = nullptr;
  // Loopback and IPv4 only: 127.0.0.1, never a wildcard address.
  if (!soup_server_listen_local(_server, static_cast<guint>(options.port), SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string message = "Could not listen on 127.0.0.1:" + std::to_string(options.port) + ": " + error->message;
    g_error_free(error);
    g_object_unref(_server);
    _server = nullptr;
    throw std::runtime_error(message);
  }
  GSList* uris = soup_server_get_uris(_server);
  if (uris) _port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

LoopbackServer::~LoopbackServer() {
  stop();
  if (_server) g_object_unref(_server);
}

void LoopbackServer::stop() {
  *_alive = false;
  if (_server) soup_server_disconnect(_server);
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
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
      static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers)) > self->_options.maxRequestBytes) {
    refuseTooLarge(message);
    return;
  }
  auto* buffer = new BodyBuffer();
  buffer->limit = self->_options.maxRequestBytes;
  g_object_set_data_full(G_OBJECT(message), kBodyKey, buffer, [](gpointer p) { delete static_cast<BodyBuffer*>(p); });
  g_signal_connect(message, "got-chunk", G_CALLBACK(onChunk), nullptr);
}

void LoopbackServer::_onRequest(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
  auto* self = static_cast<LoopbackServer*>(data);
  if (soup_server_message_get_status(message) != 0) return;  // already answered (refused early)
  auto* buffer = static_cast<BodyBuffer*>(g_object_get_data(G_OBJECT(message), kBodyKey));
  if (buffer && buffer->tooLarge) {
    refuseTooLarge(message);
    return;
  }
  LoopbackRequest request = readRequest(message);
  const Route* route = self->_routeFor(request.path);
  if (!route) {
    applyResponse(message, LoopbackResponse::text(404, "Not found"));
    return;
  }
  if (route->async) {
    // A handler that answers at once (one that never waits) is sent without a pause: unpausing costs
    // the connection another turn of the main loop.
    auto progress = std::make_shared<AsyncAnswer>();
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
}

}  // namespace tovra

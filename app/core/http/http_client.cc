#include "app/core/http/http_client.h"

#include <libsoup/soup.h>
#include <strings.h>

#include <utility>
#include <vector>

#include "app/build_settings.h"
#include "app/core/async/completer.h"
#include "app/core/async/main_loop.h"
#include "app/core/http/follow_redirects.h"
#include "app/core/http/url.h"
#include "app/core/log/app_logger.h"

namespace tovra {
namespace {

constexpr const char* kTag = "HttpClient";

// One request in flight. Owned by libsoup's completion callback, which frees it.
struct Call {
  Completer<HttpResponse> done;
  PendingWork pending;
  GCancellable* cancellable = nullptr;
  SoupMessage* message = nullptr;
  guint deadline = 0;
  bool timedOut = false;
  std::string method;
  std::string logUrl;
  std::shared_ptr<std::set<GCancellable*>> inFlight;

  ~Call() {
    if (deadline) g_source_remove(deadline);
    if (inFlight && inFlight->erase(cancellable)) g_object_unref(cancellable);
    g_clear_object(&message);
    g_clear_object(&cancellable);
  }
};

HttpTransportError::Kind kindOf(const GError* error, bool timedOut) {
  using Kind = HttpTransportError::Kind;
  if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED) return timedOut ? Kind::timeout : Kind::cancelled;
  if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_TIMED_OUT) return Kind::timeout;
  if (error->domain == G_TLS_ERROR) return Kind::tls;
  return Kind::connection;
}

const char* kindName(HttpTransportError::Kind kind) {
  switch (kind) {
    case HttpTransportError::Kind::connection: return "connection";
    case HttpTransportError::Kind::timeout: return "timeout";
    case HttpTransportError::Kind::tls: return "tls";
    case HttpTransportError::Kind::cancelled: return "cancelled";
  }
  return "";
}

HttpHeaders readHeaders(SoupMessageHeaders* headers) {
  HttpHeaders out;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name;
  const char* value;
  while (soup_message_headers_iter_next(&iter, &name, &value)) out.emplace_back(name, value);
  return out;
}

void onSent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
  if (!bytes) {
    const auto kind = kindOf(error, call->timedOut);
    std::string message = call->timedOut ? std::string("Request timed out") : std::string(error->message);
    g_error_free(error);
    AppLogger::debug(kTag, call->method + " " + call->logUrl + " failed (" + kindName(kind) + "): " + message);
    call->done.completeError(std::make_exception_ptr(HttpTransportError(kind, message)));
    return;
  }
  HttpResponse response;
  response.status = static_cast<int>(soup_message_get_status(call->message));
  response.headers = readHeaders(soup_message_get_response_headers(call->message));
  gsize size = 0;
  const auto* raw = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  if (raw) response.body.assign(raw, size);
  g_bytes_unref(bytes);
  call->done.complete(std::move(response));
}

gboolean onDeadline(gpointer data) {
  auto* call = static_cast<Call*>(data);
  call->deadline = 0;
  call->timedOut = true;
  // May complete the call (and free it) before returning: touch nothing afterwards.
  g_cancellable_cancel(call->cancellable);
  return G_SOURCE_REMOVE;
}

bool isHttpUrl(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool ok = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) &&
                  host && *host;
  g_uri_unref(uri);
  return ok;
}

guint toSeconds(Duration d) {
  const auto micros = d.count();
  if (micros <= 0) return 0;
  return static_cast<guint>((micros + 999'999) / 1'000'000);
}

}  // namespace

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options)
    : _options(options), _inFlight(std::make_shared<std::set<GCancellable*>>()) {
  const std::string userAgent = std::string("Tovra/") + build_settings::kVersion;
  // The per-request deadline below covers the whole exchange (resolve, connect, TLS, reading), so the
  // session has no socket time-out of its own that could cut a longer request short.
  _session = soup_session_new_with_options("user-agent", userAgent.c_str(), "timeout", 0u, "idle-timeout",
                                           toSeconds(_options.idleTimeout), nullptr);
}

HttpClient::~HttpClient() {
  // Cancelling may finish a call at once, which removes it from the set: work on a copy.
  const std::vector<GCancellable*> pending(_inFlight->begin(), _inFlight->end());
  for (GCancellable* c : pending) g_object_ref(c);
  for (GCancellable* c : pending) {
    g_cancellable_cancel(c);
    g_object_unref(c);
  }
  g_object_unref(_session);
}

Task<HttpResponse> HttpClient::send(HttpRequest request) {
  const std::string firstUrl = request.url;
  for (int hop = 0;; ++hop) {
    HttpRequest sent = request;
    HttpResponse response = co_await _sendOnce(std::move(sent));
    if (hop >= request.maxRedirects) co_return response;
    std::optional<HttpRequest> next = redirectedRequest(request, response, firstUrl);
    if (!next) co_return response;
    request = std::move(*next);
  }
}

Task<HttpResponse> HttpClient::_sendOnce(HttpRequest request) {
  SoupMessage* message = isHttpUrl(request.url) ? soup_message_new(request.method.c_str(), request.url.c_str()) : nullptr;
  if (!message) throw std::invalid_argument("Not an http(s) URL: " + redactUrlForLog(request.url));

  soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  std::optional<std::string> contentType;
  for (const auto& [name, value] : request.headers) {
    if (strcasecmp(name.c_str(), "Content-Type") == 0) {
      contentType = value;
      continue;
    }
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  const bool carriesBody = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
  if (!request.body.empty() || carriesBody) {
    GBytes* body = g_bytes_new(request.body.data(), request.body.size());
    soup_message_set_request_body_from_bytes(message, contentType ? contentType->c_str() : nullptr, body);
    g_bytes_unref(body);
  } else if (contentType) {
    soup_message_headers_replace(headers, "Content-Type", contentType->c_str());
  }

  auto* call = new Call();
  call->message = message;
  call->cancellable = g_cancellable_new();
  call->method = request.method;
  call->logUrl = redactUrlForLog(request.url);
  call->inFlight = _inFlight;
  _inFlight->insert(call->cancellable);
  g_object_ref(call->cancellable);  // the set's reference

  const Duration timeout = request.timeout.value_or(_options.timeout);
  const auto millis = std::max<std::int64_t>(1, (timeout.count() + 999) / 1000);
  call->deadline = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(millis), onDeadline, call, nullptr);

  Completer<HttpResponse> done = call->done;
  soup_session_send_and_read_async(_session, message, G_PRIORITY_DEFAULT, call->cancellable, onSent, call);
  co_return co_await done.future();
}

}  // namespace tovra

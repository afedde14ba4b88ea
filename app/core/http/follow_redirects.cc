#include "app/core/http/follow_redirects.h"

#include <glib.h>
#include <strings.h>

#include <algorithm>
#include <optional>
#include <string>

namespace tovra {
namespace {

struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;
  friend bool operator==(const Origin&, const Origin&) = default;
};

std::string lowered(const char* text) {
  gchar* lower = g_ascii_strdown(text, -1);
  std::string out(lower);
  g_free(lower);
  return out;
}

std::optional<Origin> originOf(std::string_view url) {
  GUri* uri = g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  std::optional<Origin> origin;
  if (scheme && host) {
    origin = Origin{lowered(scheme), lowered(host), g_uri_get_port(uri)};
    if (origin->port < 0) origin->port = origin->scheme == "https" ? 443 : origin->scheme == "http" ? 80 : -1;
  }
  g_uri_unref(uri);
  return origin;
}

bool isHttp(const std::optional<Origin>& origin) {
  return origin && (origin->scheme == "http" || origin->scheme == "https") && !origin->host.empty();
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

bool carriesCredentials(const std::string& header) {
  return strcasecmp(header.c_str(), "Authorization") == 0 || strcasecmp(header.c_str(), "Proxy-Authorization") == 0 ||
         strcasecmp(header.c_str(), "Cookie") == 0;
}

std::optional<std::string> resolve(const std::string& base, const std::string& location) {
  GError* error = nullptr;
  gchar* resolved = g_uri_resolve_relative(base.c_str(), location.c_str(), G_URI_FLAGS_ENCODED, &error);
  if (!resolved) {
    g_clear_error(&error);
    return std::nullopt;
  }
  std::string out(resolved);
  g_free(resolved);
  return out;
}

}  // namespace

bool sameOrigin(std::string_view a, std::string_view b) {
  const auto first = originOf(a);
  const auto second = originOf(b);
  return first && second && *first == *second;
}

std::optional<HttpRequest> redirectedRequest(const HttpRequest& sent, const HttpResponse& response,
                                             std::string_view firstUrl) {
  if (!isRedirect(response.status)) return std::nullopt;
  const std::optional<std::string> location = response.header("Location");
  if (!location) return std::nullopt;
  std::optional<std::string> next = resolve(sent.url, *location);
  if (!next || !isHttp(originOf(*next))) return std::nullopt;

  HttpRequest request = sent;
  const bool becomesGet = response.status == 303 || ((response.status == 301 || response.status == 302) && request.method == "POST");
  if (becomesGet) {
    request.method = "GET";
    request.body.clear();
    std::erase_if(request.headers, [](const auto& h) { return strcasecmp(h.first.c_str(), "Content-Type") == 0; });
  }
  if (!sameOrigin(firstUrl, *next))
    std::erase_if(request.headers, [](const auto& h) { return carriesCredentials(h.first); });
  request.url = std::move(*next);
  return request;
}

}  // namespace tovra

#include "app/platform/backend/login_callback.h"

#include <glib.h>

#include <cstdlib>

namespace tovra {

namespace {

constexpr char kCallbackHost[] = "login-callback";

struct UriParts {
  std::string scheme;
  std::string host;
  std::string path;
  std::string query;
  std::string fragment;
};

std::optional<UriParts> split(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  auto text = [](const char* value) { return std::string(value ? value : ""); };
  UriParts parts{text(g_uri_get_scheme(uri)), text(g_uri_get_host(uri)), text(g_uri_get_path(uri)),
                 text(g_uri_get_query(uri)), text(g_uri_get_fragment(uri))};
  g_uri_unref(uri);
  return parts;
}

// Reads `name` from "a=1&b=2" (decoded); none when absent or empty.
std::optional<std::string> parameter(const std::string& parameters, const char* name) {
  if (parameters.empty()) return std::nullopt;
  GHashTable* table = g_uri_parse_params(parameters.c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
  if (!table) return std::nullopt;
  std::optional<std::string> value;
  if (auto* found = static_cast<const char*>(g_hash_table_lookup(table, name)); found && *found) value = found;
  g_hash_table_unref(table);
  return value;
}

std::optional<std::int64_t> number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text->c_str(), &end, 10);
  if (end == text->c_str() || *end != '\0') return std::nullopt;
  return value;
}

}  // namespace

std::optional<LoginCallback> parseLoginCallback(const std::string& address, const std::string& scheme) {
  auto parts = split(address);
  if (!parts || g_ascii_strcasecmp(parts->scheme.c_str(), scheme.c_str()) != 0) return std::nullopt;
  if (g_ascii_strcasecmp(parts->host.c_str(), kCallbackHost) != 0) return std::nullopt;
  if (!parts->path.empty() && parts->path != "/") return std::nullopt;

  LoginCallback callback;
  callback.code = parameter(parts->query, "code");
  callback.accessToken = parameter(parts->fragment, "access_token");
  callback.refreshToken = parameter(parts->fragment, "refresh_token");
  if (auto expiresIn = number(parameter(parts->fragment, "expires_in"))) callback.expiresIn = *expiresIn;
  callback.expiresAt = number(parameter(parts->fragment, "expires_at"));
  for (const std::string* parameters : {&parts->query, &parts->fragment}) {
    if (callback.error) break;
    callback.error = parameter(*parameters, "error_description");
    if (!callback.error) callback.error = parameter(*parameters, "error");
  }
  const bool tokens = callback.accessToken && callback.refreshToken;
  if (!callback.code && !tokens && !callback.error) return std::nullopt;
  if (!tokens) callback.accessToken = callback.refreshToken = std::nullopt;
  return callback;
}

std::string addressForLog(const std::string& address) {
  auto parts = split(address);
  if (!parts) return "(not an address)";
  return parts->scheme + "://" + parts->host + parts->path;
}

}  // namespace tovra

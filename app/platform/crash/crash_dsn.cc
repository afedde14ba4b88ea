#include "app/platform/crash/crash_dsn.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace tovra {
namespace {

bool allOf(std::string_view text, int (*pred)(int)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [pred](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::string CrashDsn::envelopeUrl() const {
  return scheme + "://" + host + pathPrefix + "/api/" + projectId + "/envelope/";
}

std::optional<CrashDsn> CrashDsn::parse(std::string_view dsn) {
  if (dsn.empty()) return std::nullopt;
  GUri* uri = g_uri_parse(std::string(dsn).c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  CrashDsn out;
  const char* scheme = g_uri_get_scheme(uri);
  const char* user = g_uri_get_user(uri);
  const char* password = g_uri_get_password(uri);
  const char* host = g_uri_get_host(uri);
  const int port = g_uri_get_port(uri);
  const std::string path = g_uri_get_path(uri);
  const bool hasExtras = g_uri_get_query(uri) || g_uri_get_fragment(uri);
  out.scheme = scheme ? std::string(scheme) : std::string();
  std::transform(out.scheme.begin(), out.scheme.end(), out.scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (user) out.publicKey = user;
  if (host) out.host = host;
  g_uri_unref(uri);

  if (out.scheme != "https" && out.scheme != "http") return std::nullopt;
  if (password || hasExtras || out.host.empty()) return std::nullopt;
  if (out.publicKey.size() != 32 || !allOf(out.publicKey, isxdigit)) return std::nullopt;
  if (out.host.find(':') != std::string::npos) out.host = "[" + out.host + "]";  // an IPv6 literal
  if (port > 0) out.host += ":" + std::to_string(port);

  std::string trimmed = path;
  while (trimmed.ends_with('/')) trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  out.projectId = trimmed.substr(slash + 1);
  out.pathPrefix = trimmed.substr(0, slash);
  if (!allOf(out.projectId, isdigit)) return std::nullopt;
  return out;
}

}  // namespace tovra

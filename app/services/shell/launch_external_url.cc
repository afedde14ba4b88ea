#include "app/services/shell/launch_external_url.h"

#include <glib.h>

#include <exception>
#include <optional>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"

namespace tovra {
namespace {

constexpr const char* kTag = "RemoteConfigUiHelpers";

struct ParsedUrl {
  std::string scheme;  // lower case
  bool hasHost = false;
};

std::optional<ParsedUrl> parseAbsoluteUrl(const std::string& text) {
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  ParsedUrl parsed;
  if (const char* scheme = g_uri_get_scheme(uri)) {
    parsed.scheme = scheme;
    for (char& c : parsed.scheme) c = static_cast<char>(g_ascii_tolower(c));
  }
  const char* host = g_uri_get_host(uri);
  parsed.hasHost = host != nullptr && host[0] != '\0';
  g_uri_unref(uri);
  return parsed;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

Task<void> launchExternalUrl(std::string url, UrlLauncher launcher) {
  const std::string text = trimmed(url);
  const std::optional<ParsedUrl> parsed = parseAbsoluteUrl(text);
  if (!parsed) co_return;  // not an address: nothing to open
  const bool web = (parsed->scheme == "http" || parsed->scheme == "https") && parsed->hasHost;
  if (!web && parsed->scheme != "mailto") {
    AppLogger::warning(kTag, "Could not launch URL", "links with the scheme \"" + parsed->scheme + "\" are not opened");
    co_return;
  }
  const std::exception_ptr failure = co_await captureFailure(launcher(text));
  if (failure) AppLogger::warning(kTag, "Could not launch URL", errorText(failure));
}

Task<void> launchExternalUrl(std::string url) {
  UrlLauncher desktop = openUrlWithDesktop;
  co_await launchExternalUrl(std::move(url), std::move(desktop));
}

}  // namespace tovra

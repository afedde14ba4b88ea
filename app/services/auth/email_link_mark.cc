#include "app/services/auth/email_link_mark.h"

#include <glib.h>

#include <cctype>

#include "app/platform/prefs/preferences_store.h"

namespace tovra {
namespace {

std::string digestOf(std::string_view email) {
  while (!email.empty() && std::isspace(static_cast<unsigned char>(email.front()))) email.remove_prefix(1);
  while (!email.empty() && std::isspace(static_cast<unsigned char>(email.back()))) email.remove_suffix(1);
  std::string lower(email);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  gchar* hex = g_compute_checksum_for_string(G_CHECKSUM_SHA256, lower.c_str(), static_cast<gssize>(lower.size()));
  std::string out(hex);
  g_free(hex);
  return out;
}

std::int64_t millisOf(DateTime time) { return time.millisecondsSinceEpoch(); }

}  // namespace

void EmailLinkMark::noteSent(std::string_view email, DateTime sentAt) {
  const auto lifetime = std::chrono::duration_cast<std::chrono::milliseconds>(kLifetime).count();
  _preferences->setInt(kUntilKey, millisOf(sentAt) + lifetime);
  _preferences->setString(kAccountKey, digestOf(email));
}

bool EmailLinkMark::pending(DateTime now) const {
  const std::optional<std::int64_t> until = _preferences->getInt(kUntilKey);
  return until && millisOf(now) < *until;
}

bool EmailLinkMark::expects(const std::optional<std::string>& email, DateTime now) const {
  if (!email || !pending(now)) return false;
  return _preferences->getString(kAccountKey) == digestOf(*email);
}

void EmailLinkMark::clear() {
  _preferences->remove(kUntilKey);
  _preferences->remove(kAccountKey);
}

}  // namespace tovra

// The sign-in callback addresses that the backend's mails lead to: "<scheme>://login-callback" with a
// PKCE code in the query, tokens in the fragment (implicit flow), or the backend's error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovra {

struct LoginCallback {
  std::optional<std::string> code;
  std::optional<std::string> accessToken;
  std::optional<std::string> refreshToken;
  std::int64_t expiresIn = 3600;
  std::optional<std::int64_t> expiresAt;
  // The backend's reason when it could not sign the user in (an expired link, say).
  std::optional<std::string> error;
};

// None unless the address is `<scheme>://login-callback` (scheme and host compared without letter
// case) carrying a code, both tokens, or an error.
std::optional<LoginCallback> parseLoginCallback(const std::string& address, const std::string& scheme);

// The address without its query, fragment or user part: what a log line may show of it.
std::string addressForLog(const std::string& address);

}  // namespace tovra

// GoogleOAuthTokens: what Google's token endpoint grants, by a code exchange or a refresh.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovra {

struct GoogleOAuthTokens {
  static constexpr std::int64_t kDefaultLifetimeSeconds = 3600;

  std::string accessToken;
  std::optional<std::string> refreshToken;
  std::int64_t expiresIn = kDefaultLifetimeSeconds;  // seconds from now

  // A token answer's body: "access_token" required, "refresh_token" optional, "expires_in" 3600 when
  // missing. None when the body is not such an object.
  static std::optional<GoogleOAuthTokens> fromTokenAnswer(const std::string& body);

  friend bool operator==(const GoogleOAuthTokens&, const GoogleOAuthTokens&) = default;
};

}  // namespace tovra

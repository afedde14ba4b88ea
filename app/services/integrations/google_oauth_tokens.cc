#include "app/services/integrations/google_oauth_tokens.h"

#include <nlohmann/json.hpp>

namespace tovra {

std::optional<GoogleOAuthTokens> GoogleOAuthTokens::fromTokenAnswer(const std::string& body) {
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) return std::nullopt;
  const auto access = answer.find("access_token");
  if (access == answer.end() || !access->is_string() || access->get<std::string>().empty()) return std::nullopt;
  GoogleOAuthTokens tokens;
  tokens.accessToken = access->get<std::string>();
  if (const auto refresh = answer.find("refresh_token"); refresh != answer.end() && refresh->is_string())
    tokens.refreshToken = refresh->get<std::string>();
  if (const auto expires = answer.find("expires_in"); expires != answer.end() && expires->is_number())
    tokens.expiresIn = static_cast<std::int64_t>(expires->get<double>());
  return tokens;
}

}  // namespace tovra

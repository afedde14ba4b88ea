// readAuthorizedJson: one GET of an outside API with a bearer token, and the token upkeep around it that
// the calendar, mail and chat services share: an expired token is refreshed first, a 401 is refreshed
// and retried once, and only a refused grant forgets the credential. Each service turns the failure's
// kind into its own exception and messages.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/async/task.h"
#include "app/core/http/http_client.h"
#include "app/services/integrations/token_refresh_outcome.h"

namespace tovra {

class AuthorizedReadError : public std::runtime_error {
 public:
  // notConnected: no usable token and none to be had; revoked: the grant was refused and forgotten;
  // api: an answer other than success (`status`); offline: no answer (the transport's own message).
  enum class Kind { notConnected, revoked, api, offline };
  AuthorizedReadError(Kind kind, int status, const std::string& message)
      : std::runtime_error(message), _kind(kind), _status(status) {}
  Kind kind() const { return _kind; }
  int status() const { return _status; }

 private:
  Kind _kind;
  int _status;
};

struct StoredAccessToken {
  std::optional<std::string> token;  // none: not connected
  bool expired = false;              // refresh before the first request
};

struct TokenUpkeep {
  std::function<Task<StoredAccessToken>()> stored;
  // Asks for a new token and keeps it when granted.
  std::function<Task<TokenRefreshOutcome>()> refresh;
  // The grant was refused: forget the credential and tell the listeners.
  std::function<Task<void>()> forget;
};

// The body of a 200 as JSON (a parse error passes through). Throws AuthorizedReadError.
Task<nlohmann::json> readAuthorizedJson(std::shared_ptr<HttpClient> http, std::string url, HttpHeaders extraHeaders,
                                        TokenUpkeep upkeep);

}  // namespace tovra

// The accounts half of the development backend (/auth/v1): e-mail/password sign-up and sign-in, the
// browser sign-in with a PKCE code, refresh-token rotation, sign-out and the current user.
//
// Access and refresh tokens are random and kept only as SHA-256 digests. A refresh token works once:
// using it again is refused. Sign-out ends the session of the access token, with its refresh tokens.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/core/http/loopback_server.h"
#include "tools/dev-backend/dev_store.h"

namespace tovra::devbackend {

class DevAuth {
 public:
  struct Options {
    std::string anonKey;  // a bearer equal to it means "nobody signed in"
    std::chrono::seconds accessTokenLifetime{3600};
    int passwordIterations = 100'000;
  };

  // Who sent a request: the user of a valid access token, nobody (no bearer, or the client key), or a
  // refusal to answer with (an unknown or expired token).
  struct Caller {
    std::optional<std::string> userId;
    std::optional<LoopbackResponse> refusal;
  };

  DevAuth(DevStore& store, Options options);

  // Answers a request whose path starts with /auth/v1.
  LoopbackResponse handle(const LoopbackRequest& request);
  Caller identify(const LoopbackRequest& request);
  // Creates the account, or gives it a new password; returns the password.
  std::string seedAccount(const std::string& email);
  std::optional<std::string> userIdForEmail(const std::string& email);

 private:
  LoopbackResponse _signUp(const LoopbackRequest& request);
  LoopbackResponse _token(const LoopbackRequest& request);
  LoopbackResponse _passwordGrant(const Json& body);
  LoopbackResponse _refreshGrant(const Json& body);
  LoopbackResponse _pkceGrant(const Json& body);
  LoopbackResponse _recover(const LoopbackRequest& request);
  LoopbackResponse _logout(const LoopbackRequest& request);
  LoopbackResponse _user(const LoopbackRequest& request);
  LoopbackResponse _authorizePage(const LoopbackRequest& request);
  LoopbackResponse _authorizeSubmit(const LoopbackRequest& request);

  // A new session for the user (last sign-in updated), as the token answer.
  Json _newSession(const std::string& userId, std::optional<std::string> signInAt = std::nullopt);
  Json _issueTokens(const std::string& userId, const std::string& sessionId);
  Json _userJson(const std::string& userId);
  std::string _createUser(const std::string& email, const std::optional<std::string>& password, const std::string& provider,
                          const std::string& now);

  DevStore* _store;
  Options _options;
};

}  // namespace tovra::devbackend

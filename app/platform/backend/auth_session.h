// The signed-in user, the session that proves it, and the authentication events the client announces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/async/scheduler.h"

namespace tovra {

struct BackendUser {
  std::string id;
  std::optional<std::string> email;
  std::string createdAt;                    // ISO-8601 text as the backend wrote it
  std::optional<std::string> lastSignInAt;  // ditto; absent before the first sign-in
  nlohmann::ordered_json appMetadata = nlohmann::ordered_json::object();  // "provider": "email", "google", …
  nlohmann::ordered_json userMetadata = nlohmann::ordered_json::object();

  // Throws std::invalid_argument when the object has no text "id".
  static BackendUser fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const BackendUser&, const BackendUser&) = default;
};

struct Session {
  std::string accessToken;
  std::string refreshToken;
  std::string tokenType = "bearer";
  std::int64_t expiresIn = 0;  // seconds the access token was granted for
  std::int64_t expiresAt = 0;  // seconds since the epoch
  BackendUser user;

  // From a token answer: expires_at when given, else now + expires_in. Throws std::invalid_argument
  // when the access or refresh token or the user is missing.
  static Session fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  // True when the access token has expired or expires within `margin` (by the current Scheduler).
  bool expiresWithin(Duration margin) const;
};

enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed, userUpdated };

const char* authChangeEventName(AuthChangeEvent event);

struct AuthState {
  AuthChangeEvent event = AuthChangeEvent::initialSession;
  std::optional<Session> session;
};

// What sign-up, sign-in and the code exchange give back. A sign-up that still waits for the e-mail
// confirmation has a user and no session.
struct AuthResponse {
  std::optional<Session> session;
  std::optional<BackendUser> user;
};

}  // namespace tovra

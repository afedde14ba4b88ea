// SupabaseService: the app's view of its hosted-backend account: the signed-in user, the stream of
// authentication events, the client itself, Google sign-in, sign-out, and the user's row of preferences
// on the backend. A thin layer over the client that AppRepository::configure set up.
//
// Google sign-in: the platform attempt (which always fails here) and the browser sign-in through a
// loopback listener are seams the service is given (the provider graph holds the app's), read at each
// sign-in.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/core/async/task.h"
#include "app/platform/backend/backend_client.h"

namespace tovra {

class SupabaseService {
 public:
  static constexpr const char* kTag = "SupabaseService";

  // Opens an address in the user's browser; false when it could not.
  using UrlOpener = std::function<Task<bool>(std::string url)>;
  struct GoogleSignIn {
    // The platform's own Google sign-in. Empty: fails, as it does on this platform.
    std::function<Task<void>()> nativeSignIn;
    // The browser sign-in over a loopback listener; true when a session was obtained. Empty: fails.
    std::function<Task<bool>(BackendAuth&, UrlOpener)> browserSignIn;
    // Empty: the desktop's default browser.
    UrlOpener openUrl;
  };
  using GoogleSignInSeams = std::shared_ptr<const GoogleSignIn>;

  // Over the client of the configured repository (throws std::logic_error before configure). Without
  // `googleSignIn`, empty seams.
  explicit SupabaseService(GoogleSignInSeams googleSignIn = nullptr);
  // `client` must outlive the service.
  explicit SupabaseService(BackendClient& client, GoogleSignInSeams googleSignIn = nullptr)
      : _client(&client), _googleSignIn(std::move(googleSignIn)) {}

  BackendClient& client() const { return *_client; }
  std::optional<BackendUser> currentUser() const { return _client->auth().currentUser(); }

  // Listening starts with the subscription: first the current state (as the initial session, once the
  // client knows it), then every change.
  [[nodiscard]] BackendAuth::Subscription authStateChanges(std::function<void(const AuthState&)> onState,
                                                           std::function<void(std::exception_ptr)> onError = nullptr) {
    return _client->auth().onAuthStateChange(std::move(onState), std::move(onError));
  }

  // Upserts the user's "user_preferences" row: user_id, the given fields in order, then updated_at (now,
  // UTC, with "Z"). Nothing without a signed-in user. It is a POST, so it passes the upload queue: made
  // offline, it is sent later. Failures reach the caller.
  Task<void> upsertUserPreferences(nlohmann::ordered_json fields);
  // One column of the user's "user_preferences" row; none without a signed-in user, a row or a value.
  // Failures reach the caller.
  Task<std::optional<nlohmann::ordered_json>> readUserPreference(std::string column);

  // The platform sign-in first; unless its error mentions "cancel", the browser sign-in. A session it
  // creates is announced on the authentication events. Failures of the browser sign-in reach the caller.
  Task<void> signInWithGoogle();

  Task<void> signOut() { return _client->auth().signOut(); }

 private:
  BackendClient* _client;
  GoogleSignInSeams _googleSignIn;
};

}  // namespace tovra

// LoginCallbackHandler: signs the user in from a sign-in link handed to the app (its own arguments, or
// another start of the program passing it on). A PKCE code is exchanged with the verifier this instance
// kept when it asked for the mail; tokens are checked with the backend and adopted. Either way the
// backend client announces signedIn, and the app reacts as to any sign-in.
//
// Anything else (another scheme or path, no code or tokens) is ignored with a warning that shows the
// address without its query. Failures are logged, never thrown.
#pragma once

#include <string>

#include "app/core/async/task.h"

namespace tovra {

class BackendAuth;

class LoginCallbackHandler {
 public:
  static constexpr const char* kTag = "DeepLinks";

  // `auth` must outlive the handler; `scheme` is the app's deep-link scheme.
  LoginCallbackHandler(BackendAuth& auth, std::string scheme);

  Task<void> handle(std::string address);

 private:
  BackendAuth* _auth;
  std::string _scheme;
};

}  // namespace tovra

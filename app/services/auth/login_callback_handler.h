// LoginCallbackHandler: signs the user in from a sign-in link handed to the app (its own arguments, or
// another start of the program passing it on). A PKCE code is exchanged with the verifier this instance
// kept when it started a sign-in; tokens are adopted only for the account this install recently sent a
// sign-in e-mail to (EmailLinkMark), after the backend confirmed them. Either way the backend client
// announces signedIn, and the app reacts as to any sign-in.
//
// A link never signs anyone in while a user is signed in: it would move that user's tracking to another
// account. Such a link is ignored with a log line and a notice to the user (onIgnoredWhileSignedIn).
// Anything else (another scheme or path, no code or tokens, tokens nobody asked for) is ignored with a
// warning that shows the address without its query or fragment. Failures are logged, never thrown.
#pragma once

#include <functional>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

class BackendAuth;
class EmailLinkMark;

class LoginCallbackHandler {
 public:
  static constexpr const char* kTag = "DeepLinks";

  // `auth` and `mark` must outlive the handler; `scheme` is the app's deep-link scheme. Without a mark,
  // no link with tokens is adopted.
  LoginCallbackHandler(BackendAuth& auth, std::string scheme, EmailLinkMark* mark = nullptr,
                       std::function<void()> onIgnoredWhileSignedIn = nullptr);

  Task<void> handle(std::string address);

 private:
  void _ignoredWhileSignedIn(const std::string& address);

  BackendAuth* _auth;
  std::string _scheme;
  EmailLinkMark* _mark;
  std::function<void()> _onIgnoredWhileSignedIn;
};

}  // namespace tovra

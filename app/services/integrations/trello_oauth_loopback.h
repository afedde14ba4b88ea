// TrelloOAuthLoopback: the Trello sign-in in the user's browser. begin() binds a one-shot listener on
// 127.0.0.1 (the first free port of a short list) and gives Trello's authorization address with the
// listener as return address. Trello hands the token back in the address's fragment, which a browser
// never sends, so the listener's relay page reads it with a script and asks its own address again with
// "?token=".
//
// The return address ends in a random path: only a GET of that path is served (the relay page, or the
// closing page and the end when it brings a token). Anything else gets 404 and a closed connection and
// neither ends nor prolongs the wait. The wait ends with none after an idle time-out (restarted by every
// page served) or cancel; the listener closes, dropping its connections, on every end. Nothing is logged.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"

namespace tovra {

class SignInListener;

class PendingTrelloAuthorization {
 public:
  PendingTrelloAuthorization(std::string authorizationUrl, std::shared_ptr<SignInListener> listener,
                             Completer<std::optional<std::string>> token)
      : _authorizationUrl(std::move(authorizationUrl)), _listener(std::move(listener)), _token(std::move(token)) {}

  // Trello's authorization page, to open in the browser.
  const std::string& authorizationUrl() const { return _authorizationUrl; }
  // The user token, or none when none came. One waiter at a time.
  Task<std::optional<std::string>> token() const;
  // Closes the listener at once; the token becomes none.
  Task<void> cancel() const;

 private:
  std::string _authorizationUrl;
  std::shared_ptr<SignInListener> _listener;
  Completer<std::optional<std::string>> _token;
};

class TrelloOAuthLoopback {
 public:
  static constexpr Duration kIdleTimeout = std::chrono::seconds(300);
  static std::vector<int> defaultPorts() { return {51423, 51424, 51425}; }

  // `webHost`: Trello's web host ("https://trello.com"). An empty `appKey` makes begin() fail at once.
  TrelloOAuthLoopback(std::string appKey, std::string webHost, std::vector<int> ports = defaultPorts(),
                      Duration idleTimeout = kIdleTimeout);

  // Throws SignInNotConfiguredError without an application key, and the last bind failure
  // (std::runtime_error) when no port of the list is free.
  Task<PendingTrelloAuthorization> begin();

  // The page that relays the token from the address's fragment to the listener.
  static std::string relayPage();

 private:
  std::string _appKey;
  std::string _webHost;
  std::vector<int> _ports;
  Duration _idleTimeout;
};

}  // namespace tovra

// GithubDeviceAuth: the GitHub sign-in by device code (RFC 8628). begin() asks GitHub's sign-in host for a
// device code and hands back the code the user types on GitHub's page; the token endpoint is then polled
// in the background until the user approved the app (a token), refused it or the code ran out (none).
//
// Polling waits through an injected wait function (a Scheduler delay by default). A "slow_down" answer
// stretches the interval; a cancel is read after each wait, so nothing is sent after it. Nothing here is
// logged: the device code, the user code and the token are all secrets of the user's account.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/core/async/completer.h"
#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"

namespace tovra {

class HttpClient;

class GithubDeviceAuthException : public std::runtime_error {
 public:
  explicit GithubDeviceAuthException(const std::string& message)
      : std::runtime_error("GithubDeviceAuthException: " + message), _message(message) {}
  const std::string& message() const noexcept { return _message; }

 private:
  std::string _message;
};

// A started device sign-in.
class PendingGithubAuthorization {
 public:
  struct Flow {
    bool cancelled = false;
    Completer<std::optional<std::string>> token;
  };

  PendingGithubAuthorization(std::string userCode, std::string verificationUri, std::shared_ptr<Flow> flow)
      : _userCode(std::move(userCode)), _verificationUri(std::move(verificationUri)), _flow(std::move(flow)) {}

  const std::string& userCode() const { return _userCode; }
  const std::string& verificationUri() const { return _verificationUri; }
  // The access token, or none when the flow ended without one. One waiter at a time.
  Task<std::optional<std::string>> token() const;
  // Stops the polling after the wait in progress; harmless after the end.
  Task<void> cancel() const;

 private:
  std::string _userCode;
  std::string _verificationUri;
  std::shared_ptr<Flow> _flow;
};

class GithubDeviceAuth {
 public:
  using Wait = std::function<Task<void>(Duration)>;

  static constexpr const char* kScope = "repo";

  // `host` is GitHub's sign-in host ("https://github.com"). An empty `clientId` makes begin() throw
  // SignInNotConfiguredError at once, without a request.
  GithubDeviceAuth(std::string clientId, std::string host, std::shared_ptr<HttpClient> http = nullptr,
                   Wait wait = nullptr);

  // Throws GithubDeviceAuthException when GitHub refused the request or its answer lacks a field;
  // transport failures of this one request reach the caller unchanged.
  Task<PendingGithubAuthorization> begin();

 private:
  std::string _clientId;
  std::string _host;
  std::shared_ptr<HttpClient> _http;
  Wait _wait;
};

}  // namespace tovra

// Failures the backend client reports. Each carries the backend's own message, which screens may show
// (the sign-in form shows the authentication error text as it stands).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace tovra {

// The authentication service refused a request (wrong password, used refresh token, …).
class AuthError : public std::runtime_error {
 public:
  AuthError(const std::string& message, int status, std::optional<std::string> code = std::nullopt)
      : std::runtime_error(message), _status(status), _code(std::move(code)) {}
  int status() const noexcept { return _status; }  // 0 when no response came
  const std::optional<std::string>& code() const noexcept { return _code; }

 private:
  int _status;
  std::optional<std::string> _code;
};

// An authentication request that got no answer, or a gateway error: worth trying again later, and no
// reason to give up a session.
class AuthRetryableFetchError : public AuthError {
 public:
  AuthRetryableFetchError(const std::string& message, int status) : AuthError(message, status, std::nullopt) {}
};

// A request that needs a signed-in user was made without a session.
class AuthSessionMissingError : public AuthError {
 public:
  AuthSessionMissingError() : AuthError("Auth session missing!", 0, std::nullopt) {}
};

// Tokens handed in from outside (a sign-in link) that were not adopted: a session was already open, or
// the caller did not expect the account they belong to. Nothing changed.
class AuthTokensRefusedError : public AuthError {
 public:
  explicit AuthTokensRefusedError(const std::string& message) : AuthError(message, 0, "tokens_refused") {}
};

// A REST table request answered with an error status.
class RestError : public std::runtime_error {
 public:
  RestError(const std::string& message, int status, std::string code = {}, std::string details = {},
            std::string hint = {})
      : std::runtime_error(message),
        _status(status),
        _code(std::move(code)),
        _details(std::move(details)),
        _hint(std::move(hint)) {}
  int status() const noexcept { return _status; }
  const std::string& code() const noexcept { return _code; }
  const std::string& details() const noexcept { return _details; }
  const std::string& hint() const noexcept { return _hint; }

 private:
  int _status;
  std::string _code;
  std::string _details;
  std::string _hint;
};

// A REST write the sender keeps to send later, after an older write of its record: it is not lost, and
// it is no failure to report as one.
class RestWriteHeld : public RestError {
 public:
  RestWriteHeld(const std::string& message, int status) : RestError(message, status) {}
};

// A server function answered with an error status.
class FunctionError : public std::runtime_error {
 public:
  FunctionError(const std::string& message, int status, std::string body)
      : std::runtime_error(message), _status(status), _body(std::move(body)) {}
  int status() const noexcept { return _status; }
  const std::string& body() const noexcept { return _body; }

 private:
  int _status;
  std::string _body;
};

}  // namespace tovra

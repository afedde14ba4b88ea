// Thrown at once, before any request, by a sign-in whose app registration (client id, key or secret)
// this build does not carry.
#pragma once

#include <stdexcept>
#include <string>

namespace tovra {

class SignInNotConfiguredError : public std::runtime_error {
 public:
  explicit SignInNotConfiguredError(const std::string& service)
      : std::runtime_error(service + " sign-in is not configured in this build"), _service(service) {}

  const std::string& service() const { return _service; }

 private:
  std::string _service;
};

}  // namespace tovra

#include "tests/support/dev_backend_fixture.h"

#include <utility>

#include "app/core/async/run_until_complete.h"

namespace tovra::testing {

devbackend::DevBackend::Options testBackendOptions(std::string clientKey) {
  devbackend::DevBackend::Options options;
  options.port = 0;
  options.passwordIterations = 1000;
  options.anonKey = std::move(clientKey);
  return options;
}

BackendClient::Options testClientOptions(const devbackend::DevBackend& backend, std::string url) {
  BackendClient::Options options;
  options.url = url.empty() ? backend.baseUrl() : std::move(url);
  options.anonKey = kClientKey;
  return options;
}

Session signUpAccount(BackendAuth& auth, const std::string& email) {
  return runUntilComplete(auth.signUp(email, kPassword)).session.value();
}

}  // namespace tovra::testing

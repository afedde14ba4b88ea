// The development backend as tests run it, and a base fixture with it on virtual time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/core/async/virtual_scheduler.h"
#include "app/platform/backend/backend_client.h"
#include "tests/support/fake_credential_store.h"
#include "tools/dev-backend/dev_backend.h"

namespace tovra::testing {

// The client key the test backend takes, and the password test accounts sign up with.
inline constexpr const char* kClientKey = "client-key";
inline constexpr const char* kPassword = "Secret-123";

// On a free port, with cheap password hashing so that sign-ups stay fast; an empty `clientKey` leaves
// the backend without one.
devbackend::DevBackend::Options testBackendOptions(std::string clientKey = kClientKey);

// A client of `backend` (or of `url`, when given) with the test client key.
BackendClient::Options testClientOptions(const devbackend::DevBackend& backend, std::string url = {});

// Signs `email` up with kPassword; the backend signs the new account in at once.
Session signUpAccount(BackendAuth& auth, const std::string& email = "ann@example.com");

// The backend on a free port, reached over real HTTP, on virtual time (which starts at
// 2023-11-14T22:13:20Z), with an empty credential store for the clients a test makes.
class DevBackendFixture : public ::testing::Test {
 protected:
  // Moves virtual time on without firing timers.
  void advance(std::chrono::seconds by) { clock.setNowMicros(clock.nowMicros() + std::chrono::microseconds(by).count()); }

  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  devbackend::DevBackend backend{testBackendOptions()};
  HttpClient http;
  HttpClientSender sender{http};
  FakeCredentialStore credentials;
};

}  // namespace tovra::testing

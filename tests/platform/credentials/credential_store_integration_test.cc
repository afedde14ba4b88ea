#include "app/platform/credentials/credential_store.h"

#include <gtest/gtest.h>

#include "app/core/async/run_until_complete.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

// Runs against the real Secret Service of the test session (gnome-keyring, unlocked by scripts/test-session.sh).
TEST(SecretServiceCredentialStore, RoundTripOverwriteAndRemoveOnTheRealKeyring) {
  auto scenario = []() -> Task<void> {
    SecretServiceCredentialStore store("io.tovra.test");
    SecretServiceCredentialStore other("io.tovra.other");
    co_await store.remove("dropbox");
    EXPECT_EQ(co_await store.read("dropbox"), std::nullopt);

    co_await store.write("dropbox", "sl.token-1");
    co_await store.write("dropbox", "sl.token-2 with spaces & ünïcode");
    EXPECT_EQ(co_await store.read("dropbox"), "sl.token-2 with spaces & ünïcode");
    EXPECT_EQ(co_await other.read("dropbox"), std::nullopt);  // stores do not see each other's secrets

    co_await store.remove("dropbox");
    EXPECT_EQ(co_await store.read("dropbox"), std::nullopt);
  };
  runUntilComplete(scenario());
}

TEST(SecretServiceCredentialStore, FailsClearlyWithoutASecretService) {
  // A bus address nobody listens on: no Secret Service can answer.
  testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovra-no-bus");
  auto scenario = []() -> Task<void> {
    SecretServiceCredentialStore store("io.tovra.test");
    co_await store.write("k", "v");
  };
  try {
    runUntilComplete(scenario());
    FAIL() << "expected CredentialStoreError";
  } catch (const CredentialStoreError& e) {
    EXPECT_NE(std::string(e.what()).find("Secure credential storage is unavailable"), std::string::npos);
  }
}

}  // namespace
}  // namespace tovra

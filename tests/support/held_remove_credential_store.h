// HeldRemoveCredentialStore: the credential store in memory, whose first removal of one key waits until
// the test lets it go, as the keyring's removes take turns off the UI thread.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "app/core/async/completer.h"
#include "app/platform/credentials/credential_store.h"
#include "tests/support/fake_credential_store.h"

namespace tovra::testing {

class HeldRemoveCredentialStore final : public CredentialStore {
 public:
  explicit HeldRemoveCredentialStore(std::string heldKey) : _heldKey(std::move(heldKey)) {}

  Task<std::optional<std::string>> read(std::string key) override { co_return co_await inner.read(std::move(key)); }
  Task<void> write(std::string key, std::string value) override {
    co_await inner.write(std::move(key), std::move(value));
  }
  Task<void> remove(std::string key) override {
    if (key == _heldKey && !_holding) {
      _holding = true;
      co_await held.future();
    }
    co_await inner.remove(std::move(key));
  }

  FakeCredentialStore inner;
  Completer<void> held;  // complete() lets the held removal go on

 private:
  std::string _heldKey;
  bool _holding = false;
};

}  // namespace tovra::testing

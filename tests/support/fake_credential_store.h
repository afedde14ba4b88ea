// FakeCredentialStore: the credential store in memory, for tests that must not touch the keyring.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/platform/credentials/credential_store.h"

namespace tovra::testing {

class FakeCredentialStore final : public CredentialStore {
 public:
  Task<std::optional<std::string>> read(std::string key) override;
  Task<void> write(std::string key, std::string value) override;
  Task<void> remove(std::string key) override;

  // The stored values, for checks and for seeding.
  std::map<std::string, std::string>& values() { return _values; }
  // While set, every operation fails with CredentialStoreError (no Secret Service).
  void setUnavailable(bool unavailable) { _unavailable = unavailable; }
  int writeCount() const { return _writes; }

 private:
  std::map<std::string, std::string> _values;
  bool _unavailable = false;
  int _writes = 0;
};

}  // namespace tovra::testing

#include "tests/support/fake_credential_store.h"

namespace tovra::testing {

Task<std::optional<std::string>> FakeCredentialStore::read(std::string key) {
  if (_unavailable) throw CredentialStoreError("No Secret Service");
  auto it = _values.find(key);
  if (it == _values.end()) co_return std::nullopt;
  co_return it->second;
}

Task<void> FakeCredentialStore::write(std::string key, std::string value) {
  if (_unavailable) throw CredentialStoreError("No Secret Service");
  ++_writes;
  _values[key] = std::move(value);
  co_return;
}

Task<void> FakeCredentialStore::remove(std::string key) {
  if (_unavailable) throw CredentialStoreError("No Secret Service");
  _values.erase(key);
  co_return;
}

}  // namespace tovra::testing

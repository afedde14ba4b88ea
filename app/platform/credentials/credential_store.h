// The protected per-user credential store: tokens the user grants to outside services and backup
// destinations, and the backend session. Backed by the desktop's Secret Service; there is no plain-file
// fallback. When no Secret Service answers, every operation fails with CredentialStoreError.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

class CredentialStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual Task<std::optional<std::string>> read(std::string key) = 0;
  virtual Task<void> write(std::string key, std::string value) = 0;
  virtual Task<void> remove(std::string key) = 0;
};

// Secret Service (libsecret) store; secrets are labelled "Tovra: <key>" and kept in the default collection.
class SecretServiceCredentialStore final : public CredentialStore {
 public:
  // `application` separates stores (tests use their own so they never touch the app's secrets).
  explicit SecretServiceCredentialStore(std::string application = "io.tovra");
  Task<std::optional<std::string>> read(std::string key) override;
  Task<void> write(std::string key, std::string value) override;
  Task<void> remove(std::string key) override;

 private:
  std::string _application;
};

}  // namespace tovra

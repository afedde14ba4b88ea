#include "app/platform/credentials/credential_store.h"

#include <libsecret/secret.h>

#include "app/core/async/completer.h"
#include "app/core/async/main_loop.h"

namespace tovra {
namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {
      "io.tovra.Credential",
      SECRET_SCHEMA_NONE,
      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// The completion of one libsecret call: a value, or the error text.
struct Outcome {
  std::optional<std::string> value;
  std::optional<std::string> error;
};

struct Call {
  Completer<Outcome> done;
  PendingWork pending;
};

std::string describe(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

void onLookup(GObject*, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<Call*>(data);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_finish(result, &error);
  Outcome outcome;
  if (error) {
    outcome.error = describe(error);
  } else if (secret) {
    outcome.value = std::string(secret);
    secret_password_free(secret);
  }
  call->done.complete(std::move(outcome));
  delete call;
}

void onStoreOrClear(GObject*, GAsyncResult* result, gpointer data, gboolean (*finish)(GAsyncResult*, GError**)) {
  auto* call = static_cast<Call*>(data);
  GError* error = nullptr;
  finish(result, &error);
  Outcome outcome;
  if (error) outcome.error = describe(error);
  call->done.complete(std::move(outcome));
  delete call;
}

void onStore(GObject* o, GAsyncResult* r, gpointer d) { onStoreOrClear(o, r, d, secret_password_store_finish); }
void onClear(GObject* o, GAsyncResult* r, gpointer d) { onStoreOrClear(o, r, d, secret_password_clear_finish); }

Outcome checked(Outcome outcome) {
  if (outcome.error) throw CredentialStoreError("Secure credential storage is unavailable: " + *outcome.error);
  return outcome;
}

}  // namespace

SecretServiceCredentialStore::SecretServiceCredentialStore(std::string application)
    : _application(std::move(application)) {}

Task<std::optional<std::string>> SecretServiceCredentialStore::read(std::string key) {
  auto* call = new Call;
  auto done = call->done;
  secret_password_lookup(schema(), nullptr, onLookup, call, "application", _application.c_str(), "key", key.c_str(),
                         nullptr);
  Outcome outcome = checked(co_await done.future());
  co_return outcome.value;
}

Task<void> SecretServiceCredentialStore::write(std::string key, std::string value) {
  auto* call = new Call;
  auto done = call->done;
  const std::string label = "Tovra: " + key;
  secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, onStore, call,
                        "application", _application.c_str(), "key", key.c_str(), nullptr);
  checked(co_await done.future());
}

Task<void> SecretServiceCredentialStore::remove(std::string key) {
  auto* call = new Call;
  auto done = call->done;
  secret_password_clear(schema(), nullptr, onClear, call, "application", _application.c_str(), "key", key.c_str(),
                        nullptr);
  checked(co_await done.future());
}

}  // namespace tovra

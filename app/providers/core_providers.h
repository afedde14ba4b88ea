// The roots of the provider graph and the services every screen shares.
//
//   sharedPreferencesProvider   the preferences store start-up opened (its one override)
//   supabaseServiceProvider     the hosted-backend account: current user, authentication events
//   appRepositoryProvider       the process-wide repository, configured at start-up
//   engineMessengerProvider     the engine's messenger, which start-up hands over (its override)
//   windowChannelProvider       the runner's window channel over that messenger
//   credentialStoreProvider     the protected credential store (the desktop's Secret Service)
//
// Roots never change value, so providers watching only them are made once per process.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/platform/state/provider.h"

namespace tovra {

class AppRepository;
class BinaryMessenger;
class CredentialStore;
class PreferencesStore;
class SupabaseService;
class WindowChannelClient;

inline constexpr const char* kMissingPreferencesOverride = "sharedPreferencesProvider must be overridden in main";

// Fails with UnimplementedError(kMissingPreferencesOverride) unless the container overrides it.
extern const Provider<PreferencesStore*> sharedPreferencesProvider;
// Throws std::logic_error before the repository is configured (its client does not exist yet).
extern const Provider<std::shared_ptr<SupabaseService>> supabaseServiceProvider;
// The repository's own error before it is configured.
extern const Provider<std::shared_ptr<AppRepository>> appRepositoryProvider;
// Throws std::logic_error unless the container overrides it (a graph outside an engine has none).
extern const Provider<std::shared_ptr<BinaryMessenger>> engineMessengerProvider;
// Throws std::logic_error without the engine's messenger.
extern const Provider<std::shared_ptr<WindowChannelClient>> windowChannelProvider;
// Tokens users grant to outside services; tests override it with a store in memory.
extern const Provider<std::shared_ptr<CredentialStore>> credentialStoreProvider;

// The id of the signed-in user at the moment of the call, or none.
using CurrentUserId = std::function<std::optional<std::string>()>;
CurrentUserId currentUserIdOf(std::shared_ptr<SupabaseService> service);

}  // namespace tovra

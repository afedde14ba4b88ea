#include "app/providers/core_providers.h"

#include <stdexcept>
#include <utility>

#include "app/platform/channels/window_channel_client.h"
#include "app/platform/credentials/credential_store.h"
#include "app/providers/google_sign_in_provider.h"
#include "app/services/auth/supabase_service.h"
#include "app/store/app_repository.h"

namespace tovra {

const Provider<PreferencesStore*> sharedPreferencesProvider =
    Provider<PreferencesStore*>::requireOverride(kMissingPreferencesOverride, {.name = "sharedPreferencesProvider"});

const Provider<std::shared_ptr<SupabaseService>> supabaseServiceProvider(
    [](Ref& ref) { return std::make_shared<SupabaseService>(ref.watch(googleSignInProvider)); },
    {.name = "supabaseServiceProvider"});

const Provider<std::shared_ptr<AppRepository>> appRepositoryProvider(
    [](Ref&) {
      AppRepository::instance();  // throws the repository's own error while none is configured
      return AppRepository::sharedInstance();
    },
    {.name = "appRepositoryProvider"});

const Provider<std::shared_ptr<BinaryMessenger>> engineMessengerProvider(
    [](Ref&) -> std::shared_ptr<BinaryMessenger> { throw std::logic_error("The engine is not bound yet."); },
    {.name = "engineMessengerProvider"});

const Provider<std::shared_ptr<WindowChannelClient>> windowChannelProvider(
    [](Ref& ref) { return std::make_shared<WindowChannelClient>(ref.watch(engineMessengerProvider)); },
    {.name = "windowChannelProvider"});

const Provider<std::shared_ptr<CredentialStore>> credentialStoreProvider(
    [](Ref&) -> std::shared_ptr<CredentialStore> { return std::make_shared<SecretServiceCredentialStore>(); },
    {.name = "credentialStoreProvider"});

CurrentUserId currentUserIdOf(std::shared_ptr<SupabaseService> service) {
  return [service = std::move(service)]() -> std::optional<std::string> {
    auto user = service->currentUser();
    if (!user) return std::nullopt;
    return user->id;
  };
}

}  // namespace tovra

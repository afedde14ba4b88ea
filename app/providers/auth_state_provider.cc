#include "app/providers/auth_state_provider.h"

#include <memory>
#include <string>

#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/platform/backend/backend_errors.h"
#include "app/platform/state/retry_policy.h"
#include "app/providers/core_providers.h"
#include "app/services/auth/supabase_service.h"

namespace tovra {

bool AuthStateFilter::isRetryableFetchFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AuthRetryableFetchError&) {
    return true;
  } catch (...) {
    return false;
  }
}

void AuthStateFilter::_logIgnored(const std::exception_ptr& error) {
  AppLogger::debug(kTag, "Auth error ignored, keeping state: " + errorText(error));
}

const StreamProvider<AuthState> authStateProvider(
    [](Ref& ref, StreamSink<AuthState> sink) {
      std::shared_ptr<SupabaseService> account = ref.watch(supabaseServiceProvider);
      auto filter = std::make_shared<AuthStateFilter>();
      auto subscription = std::make_shared<BackendAuth::Subscription>(account->authStateChanges(
          [filter, sink](const AuthState& state) { filter->onState(state, sink); },
          [filter, sink, account](std::exception_ptr error) {
            filter->onError(error, account->client().auth().currentSession(), sink);
          }));
      ref.onDispose([subscription] { subscription->cancel(); });
    },
    {.name = "authStateProvider", .retry = noRetry});

}  // namespace tovra

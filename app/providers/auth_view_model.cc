#include "app/providers/auth_view_model.h"

#include <exception>

#include "app/config/app_config.h"
#include "app/core/async/main_loop.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/platform/backend/backend_client.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/analytics/analytics_providers.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/email_link_mark.h"
#include "app/services/auth/supabase_service.h"
#include "app/store/app_repository.h"

namespace tovra {

namespace {
constexpr const char* kClearFailed = "Error clearing queue onSignUpComplete";

// Holds the operation (and whatever its closure captured) until it has finished.
Task<void> runToTheEnd(std::function<Task<void>()> operation) { co_await operation(); }

// The operations over the graph, as free coroutines: nothing of a lambda outlives its first wait.
Task<void> signInWithGoogleVia(ProviderContainer* container) {
  std::shared_ptr<SupabaseService> service = container->read(supabaseServiceProvider);
  co_await service->signInWithGoogle();
}

Task<void> stopTrackingVia(ProviderContainer* container) {
  std::shared_ptr<TrackingStateNotifier> notifier = container->read(trackingStateProvider.notifier()).shared_from_this();
  co_await notifier->stopTracking();
}

Task<void> configureRepository() { co_await AppRepository::configure(SUPABASE_ANON_KEY(), SUPABASE_URL()); }

Task<void> passwordSignIn(ProviderContainer* container, std::string email, std::string password) {
  std::shared_ptr<SupabaseService> service = container->read(supabaseServiceProvider);
  co_await service->client().auth().signInWithPassword(std::move(email), std::move(password));
}

// The link in the mail just sent may sign this install in (EmailLinkMark).
void noteEmailLinkSent(ProviderContainer* container, const std::string& email) {
  if (PreferencesStore* preferences = container->read(sharedPreferencesProvider))
    EmailLinkMark(*preferences).noteSent(email, DateTime::now());
}

Task<void> passwordSignUp(ProviderContainer* container, std::string email, std::string password, std::string redirectTo) {
  std::shared_ptr<SupabaseService> service = container->read(supabaseServiceProvider);
  AuthResponse answer = co_await service->client().auth().signUp(email, std::move(password), std::move(redirectTo));
  if (!answer.session) noteEmailLinkSent(container, email);  // a confirmation mail went out
}

Task<void> passwordReset(ProviderContainer* container, std::string email, std::string redirectTo) {
  std::shared_ptr<SupabaseService> service = container->read(supabaseServiceProvider);
  co_await service->client().auth().resetPasswordForEmail(email, std::move(redirectTo));
  noteEmailLinkSent(container, email);
}
}  // namespace

AuthViewModel::Dependencies AuthViewModel::dependenciesFrom(ProviderContainer& container) {
  ProviderContainer* c = &container;
  Dependencies deps;
  deps.analytics = c->read(screenAnalyticsProvider);
  deps.signInWithGoogle = [c] { return signInWithGoogleVia(c); };
  deps.stopTracking = [c] { return stopTrackingVia(c); };
  deps.readRepository = [c] { return c->read(appRepositoryProvider); };
  deps.configureRepository = [] { return configureRepository(); };
  deps.invalidateRepository = [c] { c->invalidate(appRepositoryProvider); };
  deps.triggerRefresh = [c] { c->read(dashboardRefreshProvider.notifier()).triggerRefresh(); };
  return deps;
}

EmailAuthFormController::Backend AuthViewModel::formBackendFrom(ProviderContainer& container) {
  ProviderContainer* c = &container;
  EmailAuthFormController::Backend backend;
  backend.signIn = [c](std::string email, std::string password) { return passwordSignIn(c, std::move(email), std::move(password)); };
  backend.signUp = [c](std::string email, std::string password, std::string redirectTo) {
    return passwordSignUp(c, std::move(email), std::move(password), std::move(redirectTo));
  };
  backend.resetPassword = [c](std::string email, std::string redirectTo) {
    return passwordReset(c, std::move(email), std::move(redirectTo));
  };
  return backend;
}

void AuthViewModel::shown() const {
  _deps.analytics.trackScreen(kScreenName);
  _deps.analytics.startFunnel(kFunnel);
}

Task<std::optional<std::string>> AuthViewModel::signInWithGoogle(Dependencies deps) {
  deps.analytics.trackFunnelStep(kFunnel, kGoogleStep);
  try {
    if (!deps.signInWithGoogle) throw std::logic_error("Google sign-in is not available");
    co_await deps.signInWithGoogle();
  } catch (const std::exception& e) {
    co_return std::string(e.what());
  }
  co_return std::nullopt;
}

void AuthViewModel::signUpCompleted() const {
  if (_deps.stopTracking) spawn(runToTheEnd(_deps.stopTracking), kTag);
  std::shared_ptr<AppRepository> repository;
  try {
    repository = _deps.readRepository ? _deps.readRepository() : nullptr;
    if (!repository) throw std::logic_error("AppRepository must be configured first.");
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, kClearFailed, e.what());
    return;
  }
  Dependencies deps = _deps;
  postToMain([deps = std::move(deps), repository = std::move(repository)]() mutable {
    spawn(clearAfterSignUp(std::move(deps), std::move(repository)), kTag);
  });
}

Task<void> AuthViewModel::clearAfterSignUp(Dependencies deps, std::shared_ptr<AppRepository> repository) {
  try {
    co_await repository->clearOfflineQueue();
    if (deps.configureRepository) co_await deps.configureRepository();
    if (deps.invalidateRepository) deps.invalidateRepository();
    if (deps.triggerRefresh) deps.triggerRefresh();
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, kClearFailed, e.what());
  }
}

}  // namespace tovra

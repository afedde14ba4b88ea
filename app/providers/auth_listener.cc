#include "app/providers/auth_listener.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "app/config/app_config.h"
#include "app/core/async/main_loop.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/i18n/locale_settings.h"
#include "app/platform/crash/crash_reporter.h"
#include "app/providers/analytics/analytics_providers.h"
#include "app/providers/auth_state_provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/restore_on_sign_in.h"
#include "app/providers/service_providers.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/providers/user_preference_sources_provider.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "app/services/settings/user_preferences_service.h"
#include "app/store/app_repository.h"

namespace tovra {

bool isNewSignUp(const AuthState& state) {
  if (state.event != AuthChangeEvent::signedIn || !state.session) return false;
  const BackendUser& user = state.session->user;
  if (!user.lastSignInAt) return false;
  if (user.createdAt == *user.lastSignInAt) return true;
  const auto created = DateTime::tryParse(user.createdAt);
  const auto lastSignIn = DateTime::tryParse(*user.lastSignInAt);
  if (!created || !lastSignIn) return false;
  const auto apart = std::chrono::duration_cast<std::chrono::seconds>(*lastSignIn - *created).count();
  return std::llabs(apart) < 10;
}

void reportAuthAnalytics(const AppAnalytics& analytics, const AuthState& state, bool newSignUp,
                         const std::string& languageCode) {
  if (state.session) {
    if (state.event == AuthChangeEvent::signedIn) {
      const auto& metadata = state.session->user.appMetadata;
      std::string method = "unknown";
      if (auto found = metadata.find("provider"); found != metadata.end() && found->is_string())
        method = found->get<std::string>();
      if (newSignUp) {
        analytics.trackSignUp(method);
      } else {
        analytics.trackLogin(method);
      }
      analytics.completeFunnel("auth", {{"method", method}});
    }
    if (state.event == AuthChangeEvent::signedIn || state.event == AuthChangeEvent::initialSession)
      spawn(analytics.setUserContext(languageCode, std::string("linux")), "Analytics");
    return;
  }
  if (state.event == AuthChangeEvent::signedOut) {
    analytics.trackLogout();
    analytics.abandonFunnel();
  }
}

std::shared_ptr<AuthListener> AuthListener::create(ProviderContainer& container) {
  return std::shared_ptr<AuthListener>(new AuthListener(container));
}

ProviderSubscription AuthListener::listen() {
  std::weak_ptr<AuthListener> weak = weak_from_this();
  return _container.listen(authStateProvider, [weak](const AsyncValue<AuthState>&, const AsyncValue<AuthState>& next) {
    if (auto self = weak.lock()) self->onAuthState(next);
  });
}

void AuthListener::onAuthState(const AsyncValue<AuthState>& next) {
  if (next.isLoading() || next.hasError() || !next.hasValue()) return;
  const AuthState& state = next.requireValue();
  const std::string language(languageCode(LocaleSettings::instance().currentLocale()));
  std::weak_ptr<AuthListener> weak = weak_from_this();

  if (!state.session) {
    reportAuthAnalytics(_container.read(appAnalyticsProvider), state, false, language);
    CrashReporter::clearUser();
    _stopTracking();
    // At a start with nobody signed in, the start's swap has already found it waiting.
    if (state.event == AuthChangeEvent::signedOut) _settleStagedRestore(std::nullopt);
    // After the event has reached every watcher.
    postToMain([weak] { spawn(_reconfigureOn(weak, "logout"), kTag); });
    return;
  }

  const std::string userId = state.session->user.id;
  CrashReporter::setUser(userId);
  if (state.event == AuthChangeEvent::signedIn || state.event == AuthChangeEvent::initialSession)
    _settleStagedRestore(userId);
  const bool newSignUp = isNewSignUp(state);
  reportAuthAnalytics(_container.read(appAnalyticsProvider), state, newSignUp, language);
  postToMain([weak, userId, newSignUp] { spawn(_afterSessionEvent(weak, userId, newSignUp), kTag); });
}

void AuthListener::_stopTracking() {
  try {
    auto& tracking = _container.read(trackingStateProvider.notifier());
    spawn(tracking.stopTracking(), kTag);
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Could not stop tracking", e.what());
  }
}

void AuthListener::_settleStagedRestore(std::optional<std::string> userId) {
  try {
    spawn(_container.read(restoreOnSignInProvider)->settle(std::move(userId)), kTag);
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Could not look at the staged backup restore", e.what());
  }
}

Task<void> AuthListener::_reconfigureOn(std::weak_ptr<AuthListener> weak, std::string reason) {
  auto self = weak.lock();
  if (!self) co_return;
  // Uploads queued before a sign-out are the user's own: an offline sign-out must not lose them.
  co_await self->_reconfigure(std::move(reason), false);
}

Task<void> AuthListener::_afterSessionEvent(std::weak_ptr<AuthListener> weak, std::string userId, bool newSignUp) {
  auto self = weak.lock();
  if (!self) co_return;
  // A restore applied for this account replaces the repository: what follows works on the new one.
  co_await self->_container.read(restoreOnSignInProvider)->settled();
  if (newSignUp) {
    self->_stopTracking();
    co_await self->clearQueueAndReconfigure("signup");
  } else {
    std::shared_ptr<AppRepository> repository = self->_container.read(appRepositoryProvider);
    co_await repository->deleteOfflineQueueJobsForDifferentUser(userId);
    self->_container.read(dashboardRefreshProvider.notifier()).triggerRefresh();
  }
  // A storage choice lost with the preferences file may be on the backend: before anything else goes up.
  co_await self->_container.read(dataPreferencesProvider.notifier()).recoverFromBackend();
  std::shared_ptr<SupabaseService> account = self->_container.read(supabaseServiceProvider);
  UserPreferencesService::Sources sources = self->_container.read(userPreferenceSourcesProvider);
  co_await UserPreferencesService::syncPreferences(*account, std::move(sources));
}

Task<void> AuthListener::_reconfigure(std::string reason, bool clearQueue) {
  auto self = shared_from_this();
  try {
    std::shared_ptr<AppRepository> repository = _container.read(appRepositoryProvider);
    if (clearQueue) co_await repository->clearOfflineQueue();
    co_await AppRepository::configure(SUPABASE_ANON_KEY(), SUPABASE_URL());
    _container.invalidate(appRepositoryProvider);
    _container.read(dashboardRefreshProvider.notifier()).triggerRefresh();
    AppLogger::debug(kTag, clearQueue ? "Offline queue cleared and repository re-configured on " + reason + "."
                                      : "Repository re-configured on " + reason + "; queued uploads kept.");
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, (clearQueue ? "Error clearing offline queue on " : "Error re-configuring the repository on ") + reason,
                       e.what());
  }
}

}  // namespace tovra

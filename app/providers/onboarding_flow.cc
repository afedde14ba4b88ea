#include "app/providers/onboarding_flow.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/analytics/analytics_providers.h"
#include "app/providers/core_providers.h"
#include "app/providers/onboarding_completed_notifier.h"
#include "app/providers/service_providers.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/onboarding/onboarding_rule_seeder.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "app/services/tracking/tracking_service.h"
#include "app/store/app_repository.h"

namespace tovra {

namespace {

// The operations over the graph, as free coroutines: nothing of a lambda outlives its first wait.
Task<bool> checkPermissionVia(ProviderContainer* container) {
  std::shared_ptr<TrackingService> service = container->read(trackingServiceProvider);
  co_return co_await service->checkAccessibilityPermission();
}

Task<void> syncAnswersVia(ProviderContainer* container, UserPreferencesService::OnboardingAnswers answers) {
  answers.supabaseService = container->read(supabaseServiceProvider);
  co_await UserPreferencesService::syncOnboardingAnswers(std::move(answers));
}

Task<void> setStorageVia(ProviderContainer* container, DataStoragePreference preference) {
  DataPreferencesNotifier& notifier = container->read(dataPreferencesProvider.notifier());
  co_await notifier.setStoragePreference(preference);
}

Task<void> completeOnboardingVia(ProviderContainer* container) {
  std::shared_ptr<OnboardingCompletedNotifier> notifier =
      container->read(onboardingCompletedProvider.notifier()).shared_from_this();
  co_await notifier->completeOnboarding();
}

Task<void> toggleTrackingVia(ProviderContainer* container) {
  std::shared_ptr<TrackingStateNotifier> notifier = container->read(trackingStateProvider.notifier()).shared_from_this();
  co_await notifier->toggleTracking();
}

}  // namespace

std::string formatTimeOfDay(TimeOfDay time, AppLocale locale) {
  const int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
  const bool morning = time.hour < 12;
  char minute[4];
  std::snprintf(minute, sizeof minute, "%02d", time.minute);
  switch (locale) {
    case AppLocale::en: return std::to_string(hour12) + ":" + minute + (morning ? " AM" : " PM");
    case AppLocale::ko: return std::string(morning ? "오전 " : "오후 ") + std::to_string(hour12) + ":" + minute;
    case AppLocale::zh: return std::string(morning ? "上午" : "下午") + std::to_string(hour12) + ":" + minute;
    case AppLocale::es:
    case AppLocale::ja: return std::to_string(time.hour) + ":" + minute;
    case AppLocale::de:
    case AppLocale::fr:
    case AppLocale::it:
    case AppLocale::pt:
    case AppLocale::ru: break;
  }
  return UserPreferencesService::formatTimeOfDay(time);
}

OnboardingFlow::Dependencies OnboardingFlow::dependenciesFrom(ProviderContainer& container) {
  ProviderContainer* c = &container;
  Dependencies deps;
  deps.analytics = c->read(screenAnalyticsProvider);
  deps.checkAccessibilityPermission = [c] { return checkPermissionVia(c); };
  deps.readRepository = [c] { return c->read(appRepositoryProvider); };
  deps.currentUserId = [c] { return currentUserIdOf(c->read(supabaseServiceProvider))(); };
  deps.syncOnboardingAnswers = [c](UserPreferencesService::OnboardingAnswers answers) {
    return syncAnswersVia(c, std::move(answers));
  };
  deps.setStoragePreference = [c](DataStoragePreference preference) { return setStorageVia(c, preference); };
  deps.completeOnboarding = [c] { return completeOnboardingVia(c); };
  deps.isTracking = [c] { return c->read(trackingStateProvider); };
  deps.toggleTracking = [c] { return toggleTrackingVia(c); };
  return deps;
}

OnboardingFlow::OnboardingFlow(Dependencies dependencies) : _deps(std::move(dependencies)) {
  if (!_deps.seedRules) {
    _deps.seedRules = [](std::shared_ptr<AppRepository> repository, std::string userId, std::string role) -> Task<void> {
      co_await OnboardingRuleSeeder::seed(*repository, std::move(userId), std::move(role));
    };
  }
  if (!_deps.syncOnboardingAnswers) {
    _deps.syncOnboardingAnswers = [](UserPreferencesService::OnboardingAnswers answers) -> Task<void> {
      co_await UserPreferencesService::syncOnboardingAnswers(std::move(answers));
    };
  }
}

void OnboardingFlow::shown() {
  _deps.analytics.trackScreen(kScreenName);
  _deps.analytics.startFunnel(kFunnel);
  spawn(checkAccessibilityPermission(), kTag);
}

std::optional<int> OnboardingFlow::nextPage() const {
  if (_state.currentPage < kLastPage) return _state.currentPage + 1;
  return std::nullopt;
}

std::optional<int> OnboardingFlow::previousPage() const {
  if (_state.currentPage > 0) return _state.currentPage - 1;
  return std::nullopt;
}

void OnboardingFlow::pageChanged(int index) {
  if (index < 0 || index > kLastPage) return;
  _deps.analytics.trackFunnelStep(kFunnel, std::string(kStepNames[static_cast<std::size_t>(index)]));
  _state.currentPage = index;
  _notify();
}

void OnboardingFlow::selectRole(std::string role) {
  if (role == _state.role) return;
  _state.role = std::move(role);
  _notify();
}

void OnboardingFlow::setWorkStart(TimeOfDay time) {
  _state.workStart = time;
  _notify();
}

void OnboardingFlow::setWorkEnd(TimeOfDay time) {
  _state.workEnd = time;
  _notify();
}

void OnboardingFlow::toggleWorkDay(int day) {
  if (day < 0 || day > 6) return;
  auto& on = _state.workDays[static_cast<std::size_t>(day)];
  on = !on;
  _notify();
}

void OnboardingFlow::selectStoragePreference(DataStoragePreference preference) {
  if (preference == _state.storagePreference) return;
  _state.storagePreference = preference;
  _notify();
}

Task<void> OnboardingFlow::checkAccessibilityPermission() { return _checkPermission(shared_from_this()); }

Task<void> OnboardingFlow::_checkPermission(std::shared_ptr<OnboardingFlow> self) {
  if (!self->_deps.checkAccessibilityPermission) co_return;
  const bool granted = co_await self->_deps.checkAccessibilityPermission();
  if (!self->attached()) co_return;
  self->_state.accessibilityPermission = granted ? AccessibilityPermission::granted : AccessibilityPermission::notGranted;
  self->_notify();
}

Task<void> OnboardingFlow::complete() {
  if (_state.completing) co_return;
  co_await _complete(shared_from_this());
}

Task<void> OnboardingFlow::_complete(std::shared_ptr<OnboardingFlow> self) {
  // The finish button is disabled while this runs; the page that could change the answers is behind it.
  self->_state.completing = true;
  self->_notify();
  const OnboardingState answers = self->_state;
  const Dependencies& deps = self->_deps;
  try {
    std::shared_ptr<AppRepository> repository = deps.readRepository ? deps.readRepository() : nullptr;
    if (!repository) throw std::logic_error("AppRepository must be configured first.");
    const std::optional<std::string> userId = deps.currentUserId ? deps.currentUserId() : std::nullopt;

    // The choice first: until it is set the default (cloud sync) holds, and what is written then goes up.
    if (deps.setStoragePreference) co_await deps.setStoragePreference(answers.storagePreference);
    if (userId) {
      const std::pair<std::string, std::string> seed{*userId, answers.role};
      if (self->_seededFor != seed) {
        try {
          co_await deps.seedRules(repository, *userId, answers.role);
          self->_seededFor = seed;
        } catch (const std::exception& e) {
          AppLogger::warning(kTag, "Error seeding rules", e.what());
        }
      }
    }

    UserPreferencesService::OnboardingAnswers sent;
    sent.role = answers.role;
    sent.workDays = answers.workDays;
    sent.workEnd = answers.workEnd;
    sent.workStart = answers.workStart;
    co_await deps.syncOnboardingAnswers(std::move(sent));
    if (deps.completeOnboarding) co_await deps.completeOnboarding();
    // From here on the root view shows the dashboard shell; what follows may run without this view.
    deps.analytics.completeFunnel(kFunnel, {{"role", answers.role}});
    ScreenAnalytics::UserContext context;
    context.role = answers.role;
    co_await deps.analytics.setUserContext(std::move(context));
    if (deps.isTracking && deps.toggleTracking && !deps.isTracking()) co_await deps.toggleTracking();
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Error completing onboarding", e.what());
  }
  self->_state.completing = false;
  self->_notify();
}

void OnboardingFlow::_notify() {
  if (!_changed) return;
  auto changed = _changed;  // what it redraws may detach the view
  changed();
}

}  // namespace tovra

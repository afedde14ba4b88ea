// OnboardingFlow: the first-run flow without its widgets — the answers the five pages collect, the page
// moves and their funnel steps, the accessibility check, and the completion that stores the storage
// choice, seeds the starter rules, sends the answers, marks onboarding completed and starts tracking.
//
// dependenciesFrom wires the flow to the provider graph, so the view reaches the services, the backend
// account and the repository only through here. Nothing is stored before completion. The completion runs
// to its end even when the view is replaced during it (marking onboarding completed does just that); the
// view hears of changes only while it is attached. Create it with std::make_shared. UI thread only; log
// lines carry the tag "OnboardingView".
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/async/task.h"
#include "app/i18n/app_locale.h"
#include "app/providers/analytics/screen_analytics.h"
#include "app/services/settings/user_preferences_service.h"
#include "app/store/data_storage_preference.h"

namespace tovra {

class AppRepository;
class ProviderContainer;

enum class AccessibilityPermission { unknown, granted, notGranted };

using TimeOfDay = UserPreferencesService::TimeOfDay;

struct OnboardingState {
  int currentPage = 0;
  std::string role = "developer";
  TimeOfDay workStart{9, 0};
  TimeOfDay workEnd{17, 0};
  std::array<bool, 7> workDays{false, true, true, true, true, true, false};  // Sunday first
  DataStoragePreference storagePreference = DataStoragePreference::offlineOnly;
  bool completing = false;
  AccessibilityPermission accessibilityPermission = AccessibilityPermission::unknown;
};

// A time of day as the interface language writes it: "9:00 AM" in English, "09:00" in German.
std::string formatTimeOfDay(TimeOfDay time, AppLocale locale);

class OnboardingFlow : public std::enable_shared_from_this<OnboardingFlow> {
 public:
  static constexpr const char* kTag = "OnboardingView";
  static constexpr const char* kScreenName = "OnboardingScreen";
  static constexpr const char* kFunnel = "onboarding";
  static constexpr int kPageCount = 5;
  static constexpr int kLastPage = kPageCount - 1;
  // The step each page reports when it is reached.
  static constexpr std::array<std::string_view, kPageCount> kStepNames = {"language", "welcome_role", "schedule",
                                                                         "privacy_permissions", "success"};
  static constexpr std::array<std::string_view, 5> kRoles = {"developer", "designer", "product_manager", "writer",
                                                            "other"};

  struct Dependencies {
    ScreenAnalytics analytics;
    // TrackingService::checkAccessibilityPermission.
    std::function<Task<bool>()> checkAccessibilityPermission;
    // appRepositoryProvider's repository (throws while none is configured).
    std::function<std::shared_ptr<AppRepository>()> readRepository;
    // The signed-in user's id (SupabaseService::currentUser), or none.
    std::function<std::optional<std::string>()> currentUserId;
    // Default: OnboardingRuleSeeder::seed.
    std::function<Task<void>(std::shared_ptr<AppRepository> repository, std::string userId, std::string role)> seedRules;
    // Default: UserPreferencesService::syncOnboardingAnswers.
    std::function<Task<void>(UserPreferencesService::OnboardingAnswers answers)> syncOnboardingAnswers;
    // DataPreferencesNotifier::setStoragePreference.
    std::function<Task<void>(DataStoragePreference preference)> setStoragePreference;
    // OnboardingCompletedNotifier::completeOnboarding.
    std::function<Task<void>()> completeOnboarding;
    // trackingStateProvider, and TrackingStateNotifier::toggleTracking.
    std::function<bool()> isTracking;
    std::function<Task<void>()> toggleTracking;
  };

  explicit OnboardingFlow(Dependencies dependencies);

  // The app's operations over the provider graph; each reads what it needs when it runs. The container
  // must outlive everything they start.
  static Dependencies dependenciesFrom(ProviderContainer& container);

  const OnboardingState& state() const { return _state; }

  // The view hears of every change while attached; detached, the flow goes on unseen.
  void attach(std::function<void()> changed) { _changed = std::move(changed); }
  void detach() { _changed = nullptr; }
  bool attached() const { return static_cast<bool>(_changed); }

  // When the view is first shown: the screen view, the start of the funnel, the first permission check.
  void shown();

  // The action bar's buttons: the page to move to, or none where the button does nothing. The view moves
  // its page area there and reports the new page through pageChanged.
  std::optional<int> nextPage() const;
  std::optional<int> previousPage() const;
  // The action bar: "Back" on the pages between the first and the last (the success page has no way
  // back); "Continue" up to page 3, the finish button on the last page.
  bool showsBack() const { return _state.currentPage != 0 && _state.currentPage != kLastPage; }
  bool showsFinish() const { return _state.currentPage == kLastPage; }

  // The page area shows `index` now: reports its step, then makes it current.
  void pageChanged(int index);

  void selectRole(std::string role);
  void setWorkStart(TimeOfDay time);
  void setWorkEnd(TimeOfDay time);
  void toggleWorkDay(int day);  // 0 = Sunday
  void selectStoragePreference(DataStoragePreference preference);

  // Asks for the permission and stores the answer (while the view is attached). Until the first answer
  // the permission is unknown; a later check keeps the last answer while it runs.
  Task<void> checkAccessibilityPermission();

  // The finish button. Nothing while a completion runs. The storage choice is stored before anything
  // else is written, so that the rules go up only under cloud sync. A failing step ends the sequence
  // ("Error completing onboarding") and the button is enabled again; what was done stays done. The
  // starter rules are seeded once per user and role: a retry after a later step failed does not write
  // them again.
  Task<void> complete();

 private:
  static Task<void> _checkPermission(std::shared_ptr<OnboardingFlow> self);
  static Task<void> _complete(std::shared_ptr<OnboardingFlow> self);
  void _notify();

  Dependencies _deps;
  OnboardingState _state;
  std::function<void()> _changed;
  // The user and role whose starter rules were written by this flow.
  std::optional<std::pair<std::string, std::string>> _seededFor;
};

}  // namespace tovra

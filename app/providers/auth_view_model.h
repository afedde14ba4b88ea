// AuthViewModel: what the sign-in screen does beyond its e-mail form — reporting itself to analytics,
// the Google sign-in, and the clean-up after a sign-up — over the few app operations it needs; and those
// operations, with the form's requests, taken from the provider graph, so the screen reaches the backend
// and the repository only through here.
//
// Everything the screen starts runs to its end even when the screen is replaced meanwhile; the screen
// shows the outcome (a toast) only while it is still there. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/providers/analytics/screen_analytics.h"
#include "app/services/auth/email_auth_form_controller.h"

namespace tovra {

class AppRepository;
class ProviderContainer;

class AuthViewModel {
 public:
  static constexpr const char* kTag = "AuthView";
  static constexpr const char* kScreenName = "AuthScreen";
  static constexpr const char* kFunnel = "auth";
  static constexpr const char* kGoogleStep = "google_signin_selected";

  struct Dependencies {
    ScreenAnalytics analytics;
    // SupabaseService::signInWithGoogle: ends quietly when cancelled or timed out, throws otherwise.
    std::function<Task<void>()> signInWithGoogle;
    // TrackingStateNotifier::stopTracking.
    std::function<Task<void>()> stopTracking;
    // appRepositoryProvider's repository (throws while none is configured).
    std::function<std::shared_ptr<AppRepository>()> readRepository;
    // AppRepository::configure with the built-in backend key and URL.
    std::function<Task<void>()> configureRepository;
    // Invalidates appRepositoryProvider, so that its readers take the repository anew.
    std::function<void()> invalidateRepository;
    // DashboardRefreshNotifier::triggerRefresh.
    std::function<void()> triggerRefresh;
  };

  explicit AuthViewModel(Dependencies dependencies) : _deps(std::move(dependencies)) {}

  // The operations over the provider graph; each reads what it needs when it runs. The container must
  // outlive everything they start.
  static Dependencies dependenciesFrom(ProviderContainer& container);
  // The e-mail form's requests: the backend account's password sign-in, sign-up and recovery mail.
  static EmailAuthFormController::Backend formBackendFrom(ProviderContainer& container);

  // Once, when the screen is first shown: the screen view and the start of the "auth" funnel.
  void shown() const;

  // The Google button: the funnel step, then the sign-in. Gives the failure's text, or none when it
  // succeeded or ended quietly.
  static Task<std::optional<std::string>> signInWithGoogle(Dependencies deps);

  // After a sign-up: stops tracking without waiting, then — in a task of its own that runs once the
  // current one is done — empties the upload queue, configures the repository again, has its readers
  // read it anew and refreshes the app. Failures there are logged ("Error clearing queue
  // onSignUpComplete"). Returns at once; the screen shows its toast meanwhile.
  void signUpCompleted() const;
  static Task<void> clearAfterSignUp(Dependencies deps, std::shared_ptr<AppRepository> repository);

  const Dependencies& dependencies() const { return _deps; }

 private:
  Dependencies _deps;
};

}  // namespace tovra

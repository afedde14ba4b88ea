// AuthListener: what the app does on every authentication event (the root view registers it on
// authStateProvider; loading and error states are ignored).
//
// Without a session — a sign-out, and also a start with no stored session: report a real sign-out to
// analytics, clear the crash-report user, stop tracking, on a real sign-out have a staged backup restore
// wait for its account (RestoreOnSignIn), and (after the event has reached every watcher) have the
// repository taken anew. The upload queue is kept: its jobs wait, unsent, for their
// user to sign in again (another user's sign-in drops them).
// With a session: set the crash-report user, settle a staged backup restore (another account's is
// discarded; its own account's, while it waits for one, is applied: RestoreOnSignIn), and report the
// event. Then, after the event has reached every watcher and the restore is settled: for a new sign-up (account created under 10 seconds before this sign-in) stop tracking
// and empty the queue; for anything else drop the queued (and set-aside) uploads of other users and
// refresh the screens; in both cases take a storage choice lost with the preferences file from the
// user's queued write of it, else the backend row (DataPreferencesNotifier::recoverFromBackend), then
// send time zone and language to that row.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/platform/backend/auth_session.h"
#include "app/platform/state/async_value.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/analytics/app_analytics.h"

namespace tovra {

// A signed-in event of an account whose creation and last sign-in are the same text, or under ten whole
// seconds apart. Every other event, a missing last sign-in, or times that do not parse: false.
bool isNewSignUp(const AuthState& state);

// The analytics of one event: login or sign-up (with the account's sign-in provider) and the "auth"
// funnel completed on sign-in; the user context on sign-in and initial session; logout and the
// onboarding funnel abandoned on a real sign-out. `languageCode`: the current interface language.
void reportAuthAnalytics(const AppAnalytics& analytics, const AuthState& state, bool newSignUp,
                         const std::string& languageCode);

class AuthListener : public std::enable_shared_from_this<AuthListener> {
 public:
  static constexpr const char* kTag = "Main";

  // The container must outlive the listener.
  static std::shared_ptr<AuthListener> create(ProviderContainer& container);

  // Registers on authStateProvider; the subscription lasts as long as the returned object.
  [[nodiscard]] ProviderSubscription listen();

  void onAuthState(const AsyncValue<AuthState>& next);

  // Empties the upload queue, configures the repository (a no-op when it is configured), has its
  // readers take it anew and refreshes the screens. Failures are logged as "Error clearing offline queue
  // on <reason>".
  Task<void> clearQueueAndReconfigure(std::string reason) { return _reconfigure(std::move(reason), true); }

 private:
  explicit AuthListener(ProviderContainer& container) : _container(container) {}
  static Task<void> _afterSessionEvent(std::weak_ptr<AuthListener> weak, std::string userId, bool newSignUp);
  static Task<void> _reconfigureOn(std::weak_ptr<AuthListener> weak, std::string reason);
  // As clearQueueAndReconfigure; the queue is emptied only when `clearQueue`.
  Task<void> _reconfigure(std::string reason, bool clearQueue);
  void _stopTracking();
  // A staged restore that is not `userId`'s is discarded; one of `userId`'s that waits for its account is
  // applied; after a sign-out (none) it waits for its account. Begins at once, so that what follows the
  // event waits for it.
  void _settleStagedRestore(std::optional<std::string> userId);

  ProviderContainer& _container;
};

}  // namespace tovra

// AnalyticsService: the app's one analytics object. It holds the user's consent, names every event and
// its properties, follows the screen flow and the funnels, and cuts every text to a fixed length.
//
// Events carry counts and the names of screens, funnels, steps and features only: never a window title,
// an application name, a domain, an e-mail address or a token. With consent off nothing is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/platform/analytics/analytics_client.h"

namespace tovra {

class AnalyticsService {
 public:
  static constexpr std::size_t kMaxValueLength = 100;
  static constexpr std::size_t kMaxUserPropertyKeyLength = 24;
  static constexpr std::size_t kMaxUserPropertyValueLength = 36;
  static constexpr std::size_t kScreenHistory = 5;
  static constexpr const char* kOnboardingFunnel = "onboarding";

  explicit AnalyticsService(AnalyticsClient& client);

  bool isEnabled() const { return _enabled; }
  // The stored consent at start: no event.
  void restoreEnabled(bool enabled);
  // The user's consent change: withdrawing sends "analytics_consent" while still allowed, granting after.
  void setEnabled(bool enabled);

  void trackAppStarted(bool launchAtLogin, bool signedIn);
  void trackLogin(std::string method);
  void trackSignUp(std::string method);
  void trackLogout();

  // The person properties given, one after another, then "user_context" with them. Nothing when none.
  Task<void> setUserContext(std::optional<std::string> language, std::optional<std::string> platformOs,
                            std::optional<std::string> role);
  Task<void> setUserProperty(std::string key, std::optional<std::string> value);

  void trackScreen(std::string screenName);

  void startFunnel(std::string funnel);
  void trackFunnelStep(std::string funnel, std::string step);
  void completeFunnel(std::string funnel, AnalyticsProperties extra);
  // Only the onboarding funnel is ever abandoned (on sign-out).
  void abandonFunnel();
  bool isFunnelActive(const std::string& funnel) const;

  void trackFeatureUse(std::string feature, AnalyticsProperties extra);
  void trackDailySummary(std::int64_t contextSwitches, std::int64_t focusSeconds, std::int64_t trackedSeconds,
                         std::int64_t uncategorizedPct, double focusScore);

 private:
  struct FunnelState {
    DateTime start;
    std::int64_t steps = 0;
    std::optional<std::string> lastStep;
  };

  void _send(std::string event, AnalyticsProperties properties);

  AnalyticsClient& _client;
  bool _enabled = true;
  std::optional<std::string> _currentScreen;
  std::optional<DateTime> _currentScreenStart;
  std::int64_t _screenSequence = 0;
  std::deque<std::string> _screenHistory;  // oldest first
  std::map<std::string, FunnelState> _funnels;
};

}  // namespace tovra

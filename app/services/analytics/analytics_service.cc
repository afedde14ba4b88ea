#include "app/services/analytics/analytics_service.h"

#include <cmath>
#include <utility>
#include <vector>

#include "app/core/async/spawn.h"
#include "app/core/text/utf8_prefix.h"
#include "app/platform/analytics/posthog_analytics_client.h"

namespace tovra {
namespace {

constexpr const char* kTag = "AnalyticsService";

std::string flag(bool value) { return value ? "true" : "false"; }

// Whole seconds from `from` to `to`, truncated.
std::int64_t wholeSecondsBetween(const DateTime& from, const DateTime& to) {
  return (to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch()) / 1'000'000;
}

// The names joined with ">", dropping the oldest while the text is over the limit and more than one is left.
std::string screenFlow(const std::deque<std::string>& history) {
  std::size_t first = 0;
  while (true) {
    std::string joined;
    for (std::size_t i = first; i < history.size(); ++i) {
      if (i > first) joined += '>';
      joined += history[i];
    }
    // Within the limit exactly when cutting to it keeps the whole text.
    const bool fits = utf8Prefix(joined, AnalyticsService::kMaxValueLength).size() == joined.size();
    if (fits || history.size() - first <= 1) return joined;
    ++first;
  }
}

}  // namespace

AnalyticsService::AnalyticsService(AnalyticsClient& client) : _client(client) {}

void AnalyticsService::_send(std::string event, AnalyticsProperties properties) {
  if (!_enabled) return;
  for (auto& [key, value] : properties)
    if (auto* text = std::get_if<std::string>(&value)) *text = utf8Prefix(*text, kMaxValueLength);
  _client.sendEvent(std::move(event), std::move(properties));
}

void AnalyticsService::restoreEnabled(bool enabled) {
  _enabled = enabled;
  spawn(_client.setCollectionEnabled(enabled), kTag);
}

void AnalyticsService::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  if (!enabled) {
    _send("analytics_consent", {{"granted", flag(false)}});
    _enabled = false;
    spawn(_client.setCollectionEnabled(false), kTag);
  } else {
    // The client opts in first: an opted-out client would drop the grant itself.
    _enabled = true;
    spawn(_client.setCollectionEnabled(true), kTag);
    _send("analytics_consent", {{"granted", flag(true)}});
  }
}

void AnalyticsService::trackAppStarted(bool launchAtLogin, bool signedIn) {
  _send("app_started", {{"signed_in", flag(signedIn)}, {"launch_at_login", flag(launchAtLogin)}});
}

void AnalyticsService::trackLogin(std::string method) { _send("login", {{"method", std::move(method)}}); }

void AnalyticsService::trackSignUp(std::string method) { _send("sign_up", {{"method", std::move(method)}}); }

void AnalyticsService::trackLogout() { _send("logout", {}); }

Task<void> AnalyticsService::setUserContext(std::optional<std::string> language, std::optional<std::string> platformOs,
                                            std::optional<std::string> role) {
  std::vector<std::pair<std::string, std::string>> given;
  if (language) given.emplace_back("app_language", *language);
  if (platformOs) given.emplace_back("platform_os", *platformOs);
  if (role) given.emplace_back("user_role", *role);
  if (given.empty()) co_return;
  AnalyticsProperties properties;
  for (const auto& [key, value] : given) {
    co_await setUserProperty(key, value);
    properties.emplace_back(key, value);
  }
  _send("user_context", std::move(properties));
}

Task<void> AnalyticsService::setUserProperty(std::string key, std::optional<std::string> value) {
  if (!_enabled) co_return;
  std::optional<std::string> cut;
  if (value) cut = utf8Prefix(*value, kMaxUserPropertyValueLength);
  co_await _client.setUserProperty(utf8Prefix(key, kMaxUserPropertyKeyLength), std::move(cut));
}

void AnalyticsService::trackScreen(std::string screenName) {
  if (_currentScreen == screenName) return;
  const DateTime now = DateTime::now();
  const std::int64_t onPrevious = _currentScreenStart ? wholeSecondsBetween(*_currentScreenStart, now) : 0;
  ++_screenSequence;
  _screenHistory.push_back(screenName);
  if (_screenHistory.size() > kScreenHistory) _screenHistory.pop_front();
  _send("screen_view_cust", {{"screen_name", screenName},
                             {"previous_screen", _currentScreen.value_or("none")},
                             {"time_on_previous_screen_sec", onPrevious},
                             {"screen_sequence", _screenSequence},
                             {"screen_flow", screenFlow(_screenHistory)}});
  _currentScreen = std::move(screenName);
  _currentScreenStart = now;
}

void AnalyticsService::startFunnel(std::string funnel) {
  _funnels.insert_or_assign(funnel, FunnelState{DateTime::now(), 0, std::nullopt});
  _send("funnel_start", {{"funnel_name", std::move(funnel)}});
}

void AnalyticsService::trackFunnelStep(std::string funnel, std::string step) {
  if (!_funnels.contains(funnel)) startFunnel(funnel);
  FunnelState& state = _funnels.at(funnel);
  state.steps += 1;
  state.lastStep = step;
  const std::int64_t elapsed = wholeSecondsBetween(state.start, DateTime::now());
  _send("funnel_step", {{"funnel_name", std::move(funnel)},
                        {"step_name", std::move(step)},
                        {"step_index", state.steps},
                        {"elapsed_sec", elapsed}});
}

void AnalyticsService::completeFunnel(std::string funnel, AnalyticsProperties extra) {
  auto found = _funnels.find(funnel);
  if (found == _funnels.end()) return;
  const FunnelState state = found->second;
  _funnels.erase(found);
  AnalyticsProperties properties{{"funnel_name", std::move(funnel)},
                                 {"steps_count", state.steps},
                                 {"elapsed_sec", wholeSecondsBetween(state.start, DateTime::now())}};
  for (auto& property : extra) properties.push_back(std::move(property));
  _send("funnel_complete", std::move(properties));
}

void AnalyticsService::abandonFunnel() {
  auto found = _funnels.find(kOnboardingFunnel);
  if (found == _funnels.end()) return;
  const FunnelState state = found->second;
  _funnels.erase(found);
  _send("funnel_abandon", {{"funnel_name", std::string(kOnboardingFunnel)},
                           {"last_step_name", state.lastStep.value_or("none")},
                           {"steps_count", state.steps},
                           {"elapsed_sec", wholeSecondsBetween(state.start, DateTime::now())},
                           {"reason", std::string("signed_out")}});
}

bool AnalyticsService::isFunnelActive(const std::string& funnel) const { return _funnels.contains(funnel); }

void AnalyticsService::trackFeatureUse(std::string feature, AnalyticsProperties extra) {
  AnalyticsProperties properties{{"feature_name", std::move(feature)}};
  for (auto& property : extra) properties.push_back(std::move(property));
  _send("feature_used", std::move(properties));
}

void AnalyticsService::trackDailySummary(std::int64_t contextSwitches, std::int64_t focusSeconds,
                                         std::int64_t trackedSeconds, std::int64_t uncategorizedPct,
                                         double focusScore) {
  _send("daily_summary", {{"tracked_minutes", trackedSeconds / 60},
                          {"focus_minutes", focusSeconds / 60},
                          {"focus_score", static_cast<std::int64_t>(std::round(focusScore))},
                          {"context_switches", contextSwitches},
                          {"uncategorized_pct", uncategorizedPct}});
}

}  // namespace tovra

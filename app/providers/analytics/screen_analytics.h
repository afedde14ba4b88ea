// ScreenAnalytics: what the screens report about their use — the screen shown, the features used and
// the steps of the funnels ("auth", "onboarding") — as a seam that connectAnalytics() fills and the
// graph holds (screenAnalyticsProvider).
// A member left empty does nothing, so the screens run the same with or without analytics.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

struct ScreenAnalytics {
  // Only the values given are set.
  struct UserContext {
    std::optional<std::string> language;
    std::optional<std::string> platformOs;
    std::optional<std::string> role;
  };
  using Properties = std::map<std::string, std::string>;

  std::function<void(std::string screenName)> onTrackScreen;
  std::function<void(std::string feature, Properties properties)> onTrackFeatureUse;
  std::function<void(std::string funnel)> onStartFunnel;
  std::function<void(std::string funnel, std::string step)> onTrackFunnelStep;
  std::function<void(std::string funnel, Properties extra)> onCompleteFunnel;
  std::function<Task<void>(UserContext context)> onSetUserContext;

  void trackScreen(std::string screenName) const {
    if (onTrackScreen) onTrackScreen(std::move(screenName));
  }
  void trackFeatureUse(std::string feature, Properties properties) const {
    if (onTrackFeatureUse) onTrackFeatureUse(std::move(feature), std::move(properties));
  }
  void startFunnel(std::string funnel) const {
    if (onStartFunnel) onStartFunnel(std::move(funnel));
  }
  void trackFunnelStep(std::string funnel, std::string step) const {
    if (onTrackFunnelStep) onTrackFunnelStep(std::move(funnel), std::move(step));
  }
  void completeFunnel(std::string funnel, Properties extra) const {
    if (onCompleteFunnel) onCompleteFunnel(std::move(funnel), std::move(extra));
  }
  Task<void> setUserContext(UserContext context) const {
    if (onSetUserContext) co_await onSetUserContext(std::move(context));
  }
};

}  // namespace tovra

// AppAnalytics: what start-up, the authentication listener, the consent switch and the quit report to
// product analytics, as a seam that connectAnalytics() fills; start-up and the graph
// (appAnalyticsProvider) hold it. A member left empty does nothing, so the app runs the same with or
// without analytics.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

struct AppAnalytics {
  using Properties = std::map<std::string, std::string>;

  // Consent restored at start (no event) and changed by the user.
  std::function<void(bool enabled)> onRestoreEnabled;
  std::function<void(bool enabled)> onSetEnabled;
  // Sets up the analytics client with the project key and host, under the current consent; `installId`
  // is the install's anonymous id.
  std::function<Task<void>(std::string apiKey, std::string host, std::string installId)> onStartClient;
  std::function<void(bool launchAtLogin, bool signedIn)> onTrackAppStarted;
  std::function<void(std::string method)> onTrackLogin;
  std::function<void(std::string method)> onTrackSignUp;
  std::function<void()> onTrackLogout;
  std::function<void(std::string funnel, Properties extra)> onCompleteFunnel;
  std::function<void()> onAbandonFunnel;
  std::function<Task<void>(std::optional<std::string> language, std::optional<std::string> platformOs)> onSetUserContext;
  // Sends what is still waiting, at quit (the caller bounds the time).
  std::function<Task<void>()> onFlush;

  void restoreEnabled(bool enabled) const {
    if (onRestoreEnabled) onRestoreEnabled(enabled);
  }
  void setEnabled(bool enabled) const {
    if (onSetEnabled) onSetEnabled(enabled);
  }
  Task<void> startClient(std::string apiKey, std::string host, std::string installId) const;
  void trackAppStarted(bool launchAtLogin, bool signedIn) const {
    if (onTrackAppStarted) onTrackAppStarted(launchAtLogin, signedIn);
  }
  void trackLogin(std::string method) const {
    if (onTrackLogin) onTrackLogin(std::move(method));
  }
  void trackSignUp(std::string method) const {
    if (onTrackSignUp) onTrackSignUp(std::move(method));
  }
  void trackLogout() const {
    if (onTrackLogout) onTrackLogout();
  }
  void completeFunnel(std::string funnel, Properties extra) const {
    if (onCompleteFunnel) onCompleteFunnel(std::move(funnel), std::move(extra));
  }
  void abandonFunnel() const {
    if (onAbandonFunnel) onAbandonFunnel();
  }
  Task<void> setUserContext(std::optional<std::string> language, std::optional<std::string> platformOs) const;
  Task<void> flush() const;
};

}  // namespace tovra

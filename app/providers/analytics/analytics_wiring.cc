#include "app/providers/analytics/analytics_wiring.h"

#include <memory>
#include <utility>

#include "app/platform/analytics/posthog_analytics_client.h"
#include "app/services/analytics/analytics_service.h"

namespace tovra {
namespace {

AnalyticsProperties textProperties(std::map<std::string, std::string> properties) {
  AnalyticsProperties out;
  for (auto& [key, value] : properties) out.emplace_back(key, std::move(value));
  return out;
}

}  // namespace

AnalyticsSeams connectAnalytics(std::shared_ptr<AnalyticsService> service,
                                std::shared_ptr<PostHogAnalyticsClient> client) {
  const std::shared_ptr<AnalyticsService>& s = service;
  const std::shared_ptr<PostHogAnalyticsClient>& c = client;

  AnalyticsSeams seams{.service = service};
  AppAnalytics& app = seams.app;
  app.onRestoreEnabled = [s](bool enabled) { s->restoreEnabled(enabled); };
  app.onSetEnabled = [s](bool enabled) { s->setEnabled(enabled); };
  app.onStartClient = [s, c](std::string apiKey, std::string host, std::string installId) {
    return c->initialize(std::move(apiKey), std::move(host), s->isEnabled(), std::move(installId));
  };
  app.onTrackAppStarted = [s](bool launchAtLogin, bool signedIn) { s->trackAppStarted(launchAtLogin, signedIn); };
  app.onTrackLogin = [s](std::string method) { s->trackLogin(std::move(method)); };
  app.onTrackSignUp = [s](std::string method) { s->trackSignUp(std::move(method)); };
  app.onTrackLogout = [s] { s->trackLogout(); };
  app.onCompleteFunnel = [s](std::string funnel, AppAnalytics::Properties extra) {
    s->completeFunnel(std::move(funnel), textProperties(std::move(extra)));
  };
  app.onAbandonFunnel = [s] { s->abandonFunnel(); };
  app.onSetUserContext = [s](std::optional<std::string> language, std::optional<std::string> platformOs) {
    return s->setUserContext(std::move(language), std::move(platformOs), std::nullopt);
  };
  app.onFlush = [c] { return c->flush(); };

  ScreenAnalytics& screens = seams.screens;
  screens.onTrackScreen = [s](std::string name) { s->trackScreen(std::move(name)); };
  screens.onTrackFeatureUse = [s](std::string feature, ScreenAnalytics::Properties properties) {
    s->trackFeatureUse(std::move(feature), textProperties(std::move(properties)));
  };
  screens.onStartFunnel = [s](std::string funnel) { s->startFunnel(std::move(funnel)); };
  screens.onTrackFunnelStep = [s](std::string funnel, std::string step) {
    s->trackFunnelStep(std::move(funnel), std::move(step));
  };
  screens.onCompleteFunnel = [s](std::string funnel, ScreenAnalytics::Properties extra) {
    s->completeFunnel(std::move(funnel), textProperties(std::move(extra)));
  };
  screens.onSetUserContext = [s](ScreenAnalytics::UserContext context) {
    return s->setUserContext(std::move(context.language), std::move(context.platformOs), std::move(context.role));
  };
  return seams;
}

AnalyticsSeams makeAppAnalytics() {
  auto client = std::make_shared<PostHogAnalyticsClient>();
  // The service holds the client by reference: it keeps it for as long as it lives.
  std::shared_ptr<AnalyticsService> service(new AnalyticsService(*client), [client](AnalyticsService* s) { delete s; });
  return connectAnalytics(std::move(service), std::move(client));
}

}  // namespace tovra

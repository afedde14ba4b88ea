// The app's provider graph over a configured repository against the development backend, a stand-in
// runner on the window channel, and virtual time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/channels/window_channel_client.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/analytics/app_analytics.h"
#include "app/providers/app_container.h"
#include "app/providers/user_preference_sources_provider.h"
#include "app/services/aggregation/aggregation_service.h"
#include "engine/method_channel.h"
#include "tests/store/app_repository_fixture.h"

namespace tovra::testing {

// The runner's side of the window channel: the same editor window is always in front.
class FrontWindowRunner {
 public:
  explicit FrontWindowRunner(std::shared_ptr<BinaryMessenger> messenger)
      : _channel(std::move(messenger), WindowChannelClient::kChannelName) {
    _channel.set_method_call_handler([this](const MethodCall& call, MethodResponder responder) {
      if (call.method_name != "getActiveWindow") return responder.success();
      ++samples;
      responder.success(EncodableMap{{"title", "main.cc"}, {"appName", "Code"}, {"bundleId", "Unknown"}});
    });
  }
  int samples = 0;

 private:
  MethodChannel _channel;
};

// Every analytics call, as text.
class AnalyticsRecorder {
 public:
  AnalyticsRecorder() {
    AppAnalytics& analytics = seam;
    analytics.onTrackLogin = [this](std::string method) { events.push_back("login " + method); };
    analytics.onTrackSignUp = [this](std::string method) { events.push_back("sign_up " + method); };
    analytics.onTrackLogout = [this] { events.push_back("logout"); };
    analytics.onAbandonFunnel = [this] { events.push_back("abandon"); };
    analytics.onCompleteFunnel = [this](std::string funnel, AppAnalytics::Properties) {
      events.push_back("complete " + funnel);
    };
    analytics.onTrackAppStarted = [this](bool launchAtLogin, bool signedIn) {
      events.push_back(std::string("app_started launch_at_login=") + (launchAtLogin ? "true" : "false") +
                       " signed_in=" + (signedIn ? "true" : "false"));
    };
  }
  bool has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
  std::vector<std::string> events;
  AppAnalytics seam;  // what start-up or the graph is handed; records into `events`
};

class ProviderGraphTest : public RepositoryTest {
 protected:
  ProviderGraphTest() {
    clock.setNowMicros(DateTime::local(2026, 3, 5, 10, 0).microsecondsSinceEpoch());
  }
  ~ProviderGraphTest() override {
    settle();
    container.reset();
    settle();
  }

  ProviderContainer& graph() {
    if (!container)
      container = makeAppContainer(
          *preferences, {.analytics = AnalyticsSeams{.app = analytics.seam, .screens = screenAnalytics}, .messenger = messenger},
          {userPreferenceSourcesProvider.overrideWithValue(
              {[] { return std::string("Europe/Berlin"); }, [] { return std::string("en"); }})});
    return *container;
  }

  std::shared_ptr<BinaryMessenger> messenger = std::make_shared<BinaryMessenger>();
  FrontWindowRunner runner{messenger};
  LogCapture logs;
  AnalyticsRecorder analytics;
  ScreenAnalytics screenAnalytics;  // handed to the graph when it is made
  std::unique_ptr<ProviderContainer> container;
};

}  // namespace tovra::testing

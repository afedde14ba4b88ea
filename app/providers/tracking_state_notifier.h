// The tracking service of the graph and the tracking switch.
//
// trackingServiceProvider makes the one TrackingService (repository, preferences, window channel and the
// backend account) and disposes it with the graph; a rule change it reports triggers a refresh.
// trackingStateProvider holds whether tracking is on. It starts as whether the service samples now and
// changes only through toggleTracking and stopTracking, each of which leaves it as the service's real
// outcome; switching either way makes today's sessions, the weekly statistics and the daily summaries
// read again (the refresh counter stays).
//
// The user's switch (toggleTracking: the rail, the tray, the settings page) is kept in the preference
// "tracking_enabled", so that tracking switched off stays off across restarts: the dashboard's first
// frame starts tracking only while it is on (absent: on). Stops that are not the user's choice
// (stopTracking: sign-out, quit) leave it as it is.
#pragma once

#include <memory>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/platform/state/ref.h"

namespace tovra {

class PreferencesStore;
class TrackingService;

class TrackingStateNotifier final : public Notifier<bool>, public std::enable_shared_from_this<TrackingStateNotifier> {
 public:
  static constexpr const char* kTag = "Providers";
  static constexpr const char* kSwitchKey = "tracking_enabled";

  // Whether the user's switch is on; absent counts as on.
  static bool switchedOn(const PreferencesStore& preferences);

  TrackingStateNotifier(Ref ref, std::shared_ptr<TrackingService> service);

  // On: stops the service. Off: starts it for the signed-in user; without one it only logs. Either way
  // the state becomes what the service then does, so calls that overlap (start, stop, start) leave it
  // telling the truth. A failing start reaches the caller and the state stays.
  Task<void> toggleTracking();
  // Stops the service (even when off); the state follows the service, turning off when it was on.
  Task<void> stopTracking();

 private:
  void _invalidateTrackingCaches();
  void _keepSwitch(bool on);

  Ref _ref;
  std::shared_ptr<TrackingService> _service;
};

extern const Provider<std::shared_ptr<TrackingService>> trackingServiceProvider;
extern const NotifierProvider<TrackingStateNotifier> trackingStateProvider;

}  // namespace tovra

#include "app/providers/tracking_state_notifier.h"

#include <utility>

#include "app/core/log/app_logger.h"
#include "app/platform/channels/window_channel_client.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/aggregation_service_provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/data_providers.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/tracking/tracking_service.h"

namespace tovra {

TrackingStateNotifier::TrackingStateNotifier(Ref ref, std::shared_ptr<TrackingService> service)
    : Notifier(service->isSampling()), _ref(std::move(ref)), _service(std::move(service)) {}

bool TrackingStateNotifier::switchedOn(const PreferencesStore& preferences) {
  return preferences.getBool(kSwitchKey).value_or(true);
}

Task<void> TrackingStateNotifier::toggleTracking() {
  auto self = shared_from_this();  // the provider may drop this notifier while we wait
  if (state()) {
    _keepSwitch(false);  // before the stop: a quit while it runs must not bring tracking back
    co_await _service->stop();
    // Another call may have started the service again meanwhile: the state is what the service does.
    setState(_service->isSampling());
    _invalidateTrackingCaches();
    co_return;
  }
  if (!_ref.mounted()) co_return;
  auto account = _ref.read(supabaseServiceProvider);
  if (!account->currentUser()) {
    AppLogger::debug(kTag, "Cannot start tracking because no user is logged in.");
    co_return;
  }
  // False when a stop issued meanwhile won.
  const bool sampling = co_await _service->start();
  if (sampling) _keepSwitch(true);
  setState(sampling);
  _invalidateTrackingCaches();
}

Task<void> TrackingStateNotifier::stopTracking() {
  auto self = shared_from_this();
  co_await _service->stop();
  const bool sampling = _service->isSampling();
  if (state() == sampling) co_return;
  setState(sampling);
  _invalidateTrackingCaches();
}

void TrackingStateNotifier::_keepSwitch(bool on) {
  if (!_ref.mounted()) return;
  PreferencesStore* preferences = _ref.read(sharedPreferencesProvider);
  if (preferences->getBool(kSwitchKey) != on) preferences->setBool(kSwitchKey, on);
}

void TrackingStateNotifier::_invalidateTrackingCaches() {
  if (!_ref.mounted()) return;
  _ref.invalidate(todaySessionsProvider);
  _ref.invalidate(weeklyStatsProvider);
  _ref.invalidate(dailySummariesProvider);
}

const Provider<std::shared_ptr<TrackingService>> trackingServiceProvider(
    [](Ref& ref) {
      auto service = std::make_shared<TrackingService>(ref.watch(appRepositoryProvider), *ref.watch(sharedPreferencesProvider),
                                                       ref.watch(windowChannelProvider), *ref.watch(supabaseServiceProvider),
                                                       ref.watch(aggregationServiceProvider));
      // Reads the counter's notifier at the time of the call: it may have been made anew since.
      service->setOnRulesUpdated([ref] {
        if (ref.mounted()) ref.read(dashboardRefreshProvider.notifier()).triggerRefresh();
      });
      ref.onDispose([service] {
        service->setOnRulesUpdated(nullptr);  // lets go of the Ref it holds
        service->dispose();
      });
      return service;
    },
    {.name = "trackingServiceProvider"});

const NotifierProvider<TrackingStateNotifier> trackingStateProvider(
    [](Ref& ref) { return std::make_shared<TrackingStateNotifier>(ref, ref.watch(trackingServiceProvider)); },
    {.name = "trackingStateProvider"});

}  // namespace tovra

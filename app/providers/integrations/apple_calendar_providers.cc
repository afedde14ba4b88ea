#include "app/providers/integrations/apple_calendar_providers.h"

#include <utility>

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/apple_calendar_service.h"
#include "app/services/integrations/apple_calendar_sync_service.h"
#include "app/services/integrations/calendar_integration.h"

namespace tovra {

const Provider<std::shared_ptr<CalendarIntegration>> appleCalendarServiceProvider(
    [](Ref& ref) {
      PreferencesStore* preferences = ref.watch(sharedPreferencesProvider);
      std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
      auto service = std::make_shared<AppleCalendarService>(*preferences, ref.watch(engineMessengerProvider), revocations.get());
      return keptAliveWith<CalendarIntegration>(std::move(service), revocations);
    },
    {.name = "appleCalendarServiceProvider"});

const NotifierProvider<CalendarConnectionNotifier> appleCalendarConnectionProvider(
    [](Ref& ref) {
      std::shared_ptr<CalendarIntegration> service = ref.watch(appleCalendarServiceProvider);
      ConnectionPort<NoCredential> port;
      port.connect = [service](NoCredential) { return service->connect(); };
      fillConnectionPort(port, service);
      return restoredNotifier<CalendarConnectionNotifier>(ref, std::move(port));
    },
    {.name = "appleCalendarConnectionProvider"});

// Its own calls on the calendar channel; the connection state is the calendar service's stored flag.
const Provider<std::shared_ptr<AppleCalendarSyncService>> appleCalendarSyncServiceProvider(
    [](Ref& ref) {
      return std::make_shared<AppleCalendarSyncService>(syncDependenciesOf(ref),
                                                        std::make_shared<AppleCalendarEventCalls>(ref.watch(engineMessengerProvider)));
    },
    {.name = "appleCalendarSyncServiceProvider"});

}  // namespace tovra

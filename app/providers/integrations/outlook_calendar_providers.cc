#include "app/providers/integrations/outlook_calendar_providers.h"

#include <optional>
#include <string>
#include <utility>

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/providers/integrations/microsoft_service_provider.h"
#include "app/services/integrations/outlook_calendar_service.h"
#include "app/services/integrations/outlook_calendar_sync_service.h"

namespace tovra {

const Provider<std::shared_ptr<OutlookCalendarService>> outlookCalendarServiceProvider(
    [](Ref& ref) { return microsoftService<OutlookCalendarService>(ref); },
    {.name = "outlookCalendarServiceProvider"});

const NotifierProvider<OutlookConnectionNotifier> outlookConnectionProvider(
    [](Ref& ref) {
      std::shared_ptr<OutlookCalendarService> service = ref.watch(outlookCalendarServiceProvider);
      ConnectionPort<std::string> port;
      port.connect = [service](std::string code) { return service->connectWithAuthorizationCode(std::move(code)); };
      port.disconnect = [service] { return service->disconnect(); };
      port.isConnected = [service] { return service->isConnected(); };
      port.accountLabel = [service]() -> Task<std::optional<std::string>> {
        return ready(service->connectedAccountEmail());
      };
      return restoredNotifier<OutlookConnectionNotifier>(ref, std::move(port));
    },
    {.name = "outlookConnectionProvider"});

const Provider<std::shared_ptr<OutlookCalendarSyncService>> outlookCalendarSyncServiceProvider(
    [](Ref& ref) {
      std::shared_ptr<OutlookCalendarService> outlook = ref.watch(outlookCalendarServiceProvider);
      auto events = std::make_shared<OutlookEventRequests>(outlook->graph());
      return std::make_shared<OutlookCalendarSyncService>(syncDependenciesOf(ref), keptAliveWith(std::move(events), outlook));
    },
    {.name = "outlookCalendarSyncServiceProvider"});

}  // namespace tovra

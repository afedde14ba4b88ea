#include "app/providers/integrations/outlook_calendar_providers.h"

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
    [](Ref& ref) { return authorizationCodeNotifier<OutlookConnectionNotifier>(ref, outlookCalendarServiceProvider); },
    {.name = "outlookConnectionProvider"});

const Provider<std::shared_ptr<OutlookCalendarSyncService>> outlookCalendarSyncServiceProvider(
    [](Ref& ref) {
      std::shared_ptr<OutlookCalendarService> outlook = ref.watch(outlookCalendarServiceProvider);
      auto events = std::make_shared<OutlookEventRequests>(outlook->graph());
      return std::make_shared<OutlookCalendarSyncService>(syncDependenciesOf(ref), keptAliveWith(std::move(events), outlook));
    },
    {.name = "outlookCalendarSyncServiceProvider"});

}  // namespace tovra

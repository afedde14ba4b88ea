#include "app/providers/integrations/todoist_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/todoist_service.h"
#include "app/services/integrations/todoist_sync_service.h"

namespace tovra {

const TokenTrackerProviders<IntegrationId::todoist, TodoistService, TodoistSyncService> todoistProviders;

}  // namespace tovra

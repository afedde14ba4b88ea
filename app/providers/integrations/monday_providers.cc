#include "app/providers/integrations/monday_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/monday_service.h"
#include "app/services/integrations/monday_sync_service.h"

namespace tovra {

const TokenTrackerProviders<IntegrationId::monday, MondayService, MondaySyncService> mondayProviders;

}  // namespace tovra

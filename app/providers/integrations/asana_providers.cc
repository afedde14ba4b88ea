#include "app/providers/integrations/asana_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/asana_service.h"
#include "app/services/integrations/asana_sync_service.h"

namespace tovra {

const TokenTrackerProviders<IntegrationId::asana, AsanaService, AsanaSyncService> asanaProviders;

}  // namespace tovra

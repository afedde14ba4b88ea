#include "app/providers/integrations/linear_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/linear_service.h"
#include "app/services/integrations/linear_sync_service.h"

namespace tovra {

const TokenTrackerProviders<IntegrationId::linear, LinearService, LinearSyncService> linearProviders;

}  // namespace tovra

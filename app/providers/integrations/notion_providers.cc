#include "app/providers/integrations/notion_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/notion_service.h"
#include "app/services/integrations/notion_sync_service.h"

namespace tovra {

const TokenTrackerProviders<IntegrationId::notion, NotionService, NotionSyncService> notionProviders;

}  // namespace tovra

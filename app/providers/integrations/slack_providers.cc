#include "app/providers/integrations/slack_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/slack_service.h"

namespace tovra {

const TokenImportProviders<IntegrationId::slack, SlackService> slackProviders;

}  // namespace tovra

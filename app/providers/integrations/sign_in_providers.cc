#include "app/providers/integrations/sign_in_providers.h"

#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/services/integrations/github_device_auth.h"
#include "app/services/integrations/trello_oauth_loopback.h"

namespace tovra {

const Provider<std::shared_ptr<GithubDeviceAuth>> githubDeviceAuthProvider(
    [](Ref& ref) {
      const IntegrationEndpoints endpoints = ref.watch(integrationEndpointsProvider);
      return std::make_shared<GithubDeviceAuth>(endpoints.githubClientId, endpoints.githubWebUrl);
    },
    {.name = "githubDeviceAuthProvider"});

const Provider<std::shared_ptr<TrelloOAuthLoopback>> trelloOAuthLoopbackProvider(
    [](Ref& ref) {
      const IntegrationEndpoints endpoints = ref.watch(integrationEndpointsProvider);
      return std::make_shared<TrelloOAuthLoopback>(endpoints.trelloAppKey, endpoints.trelloWebUrl);
    },
    {.name = "trelloOAuthLoopbackProvider"});

}  // namespace tovra

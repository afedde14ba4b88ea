#include "app/providers/integrations/trello_providers.h"

#include <optional>
#include <string>
#include <utility>

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/trello_oauth_loopback.h"
#include "app/services/integrations/trello_service.h"

namespace tovra {
namespace {

// The build's application key goes with the user token.
std::string trelloAppKey(Ref& ref) { return ref.watch(integrationEndpointsProvider).integration("trello").appKey; }

Task<void> pullTrello(std::shared_ptr<TrelloSyncService> service) { co_await service->pullRemoteChanges(); }
Task<void> storeBoard(std::shared_ptr<TrelloSyncService> service, std::string boardId, std::optional<std::string> listId) {
  co_await service->setDualSyncBoard(std::move(boardId), std::move(listId));
}

}  // namespace

const TokenTrackerProviders<IntegrationId::trello, TrelloService, TrelloSyncService> trelloProviders(trelloAppKey);

const Provider<std::shared_ptr<TrelloOAuthLoopback>> trelloOAuthLoopbackProvider(
    [](Ref& ref) {
      const IntegrationSettings settings = ref.watch(integrationEndpointsProvider).integration("trello");
      return std::make_shared<TrelloOAuthLoopback>(settings.appKey, settings.webUrl);
    },
    {.name = "trelloOAuthLoopbackProvider"});

const FutureProvider<std::vector<TrelloSyncTarget>> trelloSyncTargetsProvider = syncTargetsOf<std::vector<TrelloSyncTarget>>(
    trelloConnectionProvider, trelloSyncServiceProvider, "trelloSyncTargetsProvider");

const NotifierProvider<TrelloDualSyncTargetNotifier> trelloDualSyncTargetProvider(
    [](Ref& ref) {
      std::shared_ptr<TrelloSyncService> service = ref.watch(trelloSyncServiceProvider);
      TrelloTargetPort port{
          .setDualSyncBoard = [service](std::string boardId,
                                        std::optional<std::string> listId) { return storeBoard(service, std::move(boardId), std::move(listId)); },
          .pullRemoteChanges = [service] { return pullTrello(service); }};
      return std::make_shared<TrelloDualSyncTargetNotifier>(
          std::move(port), refreshCallback(ref), ref.watch(sharedPreferencesProvider)->getString(TrelloSyncService::kBoardKey));
    },
    {.name = "trelloDualSyncTargetProvider"});

}  // namespace tovra

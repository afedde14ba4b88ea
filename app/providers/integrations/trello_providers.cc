#include "app/providers/integrations/trello_providers.h"

#include <optional>
#include <string>
#include <utility>

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/trello_oauth_loopback.h"
#include "app/services/integrations/trello_service.h"

namespace tovra {
namespace {

Task<std::vector<TrelloSyncTarget>> trelloTargets(std::shared_ptr<TrelloSyncService> service) {
  co_return co_await service->fetchSyncTargets();
}

Task<std::vector<TrelloSyncTarget>> noTargets() { co_return std::vector<TrelloSyncTarget>{}; }

Task<void> pullTrello(std::shared_ptr<TrelloSyncService> service) { co_await service->pullRemoteChanges(); }
Task<void> storeBoard(std::shared_ptr<TrelloSyncService> service, std::string boardId, std::optional<std::string> listId) {
  co_await service->setDualSyncBoard(std::move(boardId), std::move(listId));
}

}  // namespace

const Provider<std::shared_ptr<TaskImportIntegration>> trelloServiceProvider(
    [](Ref& ref) { return tokenImportService<TrelloService>(ref, IntegrationId::trello); },
    {.name = "trelloServiceProvider"});

const NotifierProvider<TrelloConnectionNotifier> trelloConnectionProvider(
    [](Ref& ref) {
      return tokenNotifier<TrelloConnectionNotifier>(ref, trelloServiceProvider,
                                                     ref.watch(integrationEndpointsProvider).integration("trello").appKey);
    },
    {.name = "trelloConnectionProvider"});

const Provider<std::shared_ptr<TrelloOAuthLoopback>> trelloOAuthLoopbackProvider(
    [](Ref& ref) {
      const IntegrationSettings settings = ref.watch(integrationEndpointsProvider).integration("trello");
      return std::make_shared<TrelloOAuthLoopback>(settings.appKey, settings.webUrl);
    },
    {.name = "trelloOAuthLoopbackProvider"});

const Provider<std::shared_ptr<TrelloSyncService>> trelloSyncServiceProvider(
    [](Ref& ref) { return trackerSyncService<TrelloSyncService>(ref, IntegrationId::trello); },
    {.name = "trelloSyncServiceProvider"});

const FutureProvider<ImportableCards> trelloImportableCardsProvider =
    importableCardsOf(trelloConnectionProvider, trelloServiceProvider, "trelloImportableCardsProvider");

const FutureProvider<std::vector<TrelloSyncTarget>> trelloSyncTargetsProvider(
    [](Ref& ref) {
      if (ref.watch(trelloConnectionProvider).status != ConnectionStatus::connected) return noTargets();
      return trelloTargets(ref.watch(trelloSyncServiceProvider));
    },
    {.name = "trelloSyncTargetsProvider"});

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

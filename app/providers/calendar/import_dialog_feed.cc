#include "app/providers/calendar/import_dialog_feed.h"

#include <optional>
#include <utility>

#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/imported_card_id_providers.h"
#include "app/providers/integrations/integration_provider_table.h"
#include "app/providers/service_providers.h"
#include "app/services/tasks/task_service.h"

namespace tovra {

namespace {

struct SourceProviders {
  const FutureProvider<ImportableCards>* cards;
  FutureProvider<ImportedCardIds> importedIds;
};

// The providers of a source with an import dialog; none for any other id.
std::optional<SourceProviders> providersOf(const std::string& providerId) {
  const IntegrationRow* row = integrationRow(providerId);
  if (!row || !row->importDialog) return std::nullopt;
  return SourceProviders{integrationProviders(row->id).importableCards, importedCardIdsProvider(row->id)};
}

Task<void> importInto(std::shared_ptr<TaskService> service, models::ExternalTaskCard card) {
  co_await service->importExternalCard(std::move(card));
}

// While the ids have no value yet (or only a failure) the dialog takes none as imported.
std::set<std::string> idsOf(const AsyncValue<ImportedCardIds>& ids) {
  const ImportedCardIds* value = ids.valueOrNull();
  return value ? *value : ImportedCardIds{};
}

}  // namespace

std::shared_ptr<ImportDialogFeed> ImportDialogFeed::open(ProviderContainer& container, const std::string& providerId) {
  const std::optional<SourceProviders> source = providersOf(providerId);
  if (!source) return nullptr;

  ImportDialogModel::Actions actions;
  actions.importCard = [service = container.read(taskServiceProvider)](models::ExternalTaskCard card) {
    return importInto(service, std::move(card));
  };
  // Held by the action, so an import that outlives the dialog (and this feed) still refreshes.
  std::shared_ptr<DashboardRefreshNotifier> refresher =
      container.read(dashboardRefreshProvider.notifier()).shared_from_this();
  actions.refresh = [refresher] { refresher->triggerRefresh(); };

  std::shared_ptr<ImportDialogFeed> feed(
      new ImportDialogFeed(ImportDialogModel::create(providerId, std::move(actions))));
  std::weak_ptr<ImportDialogModel> model = feed->_model;
  feed->_subscriptions.push_back(container.listen(
      *source->cards, [model](const AsyncValue<ImportableCards>&, const AsyncValue<ImportableCards>& next) {
        if (auto m = model.lock()) m->setCards(next);
      }));
  feed->_subscriptions.push_back(container.listen(
      source->importedIds, [model](const AsyncValue<ImportedCardIds>&, const AsyncValue<ImportedCardIds>& next) {
        if (auto m = model.lock()) m->setImportedIds(idsOf(next));
      }));
  feed->_model->setCards(container.read(*source->cards));
  feed->_model->setImportedIds(idsOf(container.read(source->importedIds)));
  return feed;
}

}  // namespace tovra

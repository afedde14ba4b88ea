#include "app/providers/calendar/calendar_providers.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/integration_provider_table.h"
#include "app/providers/integrations/joined_fetches.h"
#include "app/providers/integrations/linked_task_sources_provider.h"

namespace tovra {
namespace {

using Events = std::vector<models::ExternalCalendarEvent>;

// The importable-cards provider of a source id, or none for an id that is not a task source.
const FutureProvider<ImportableCards>* importableCardsOf(const std::string& sourceId) {
  const IntegrationRow* row = integrationRow(sourceId);
  return row ? integrationProviders(row->id).importableCards : nullptr;
}

Task<ImportableCards> cardsOfSource(Ref ref, std::string sourceId) {
  const FutureProvider<ImportableCards>* cards = importableCardsOf(sourceId);
  if (!cards) co_return ImportableCards{};
  co_return co_await ref.watch(cards->future());
}

Task<Events> eventsOfDay(Ref ref, DateTime day) {
  ref.watch(dashboardRefreshProvider);
  std::vector<Task<Events>> fetches;
  for (const IntegrationRow& row : kIntegrations)
    if (const auto dayEvents = integrationProviders(row.id).dayEvents) dayEvents(ref, day, fetches);
  if (fetches.empty()) co_return Events{};

  Events events = co_await joinSucceededFetches(std::move(fetches), "Calendar events fetch failed");
  std::stable_sort(events.begin(), events.end(),
                   [](const models::ExternalCalendarEvent& a, const models::ExternalCalendarEvent& b) {
                     return a.start < b.start;
                   });
  co_return events;
}

}  // namespace

const Provider<std::vector<std::string>> connectedTaskSourcesProvider(
    [](Ref& ref) { return ref.watch(linkedTaskSourcesProvider); }, {.name = "connectedTaskSourcesProvider"});

const FutureProviderFamily<std::vector<models::ExternalTaskCard>, std::string> backlogSourceCardsProvider(
    [](Ref& ref, std::string sourceId) { return cardsOfSource(ref, std::move(sourceId)); },
    {.name = "backlogSourceCardsProvider"});

const FutureProviderFamily<std::vector<models::ExternalCalendarEvent>, DateTime> externalEventsForDayProvider(
    [](Ref& ref, DateTime day) { return eventsOfDay(ref, day); },
    {.name = "externalEventsForDayProvider", .retry = noRetry});

}  // namespace tovra

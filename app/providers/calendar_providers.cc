#include "app/providers/calendar_providers.h"

#include "app/providers/dashboard_refresh_notifier.h"

namespace tovra {

const Provider<std::vector<std::string>> connectedTaskSourcesProvider(
    [](Ref&) { return std::vector<std::string>{}; }, {.name = "connectedTaskSourcesProvider"});

const FutureProviderFamily<std::vector<models::ExternalTaskCard>, std::string> backlogSourceCardsProvider(
    [](Ref ref, std::string) -> Task<std::vector<models::ExternalTaskCard>> {
      ref.watch(dashboardRefreshProvider);
      ref.watch(connectedTaskSourcesProvider);
      co_return std::vector<models::ExternalTaskCard>{};
    },
    {.name = "backlogSourceCardsProvider"});

const FutureProviderFamily<std::vector<models::ExternalCalendarEvent>, DateTime> externalEventsForDayProvider(
    [](Ref ref, DateTime) -> Task<std::vector<models::ExternalCalendarEvent>> {
      ref.watch(dashboardRefreshProvider);
      co_return std::vector<models::ExternalCalendarEvent>{};
    },
    {.name = "externalEventsForDayProvider"});

}  // namespace tovra

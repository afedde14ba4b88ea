// What the calendar screen reads of the outside sources: which task sources are connected, the cards a
// source offers for import, and the events of the connected calendars on a day.
#pragma once

#include <string>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/external_calendar_event.h"
#include "app/models/external_task_card.h"
#include "app/platform/state/future_provider.h"
#include "app/platform/state/provider.h"

namespace tovra {

// The provider ids of the connected task sources, in catalogue order. The value of
// linkedTaskSourcesProvider.
extern const Provider<std::vector<std::string>> connectedTaskSourcesProvider;
// By provider id: the value of that source's importable-cards provider (it loads and fails with it);
// an id that is not a task source gives an empty list at once.
extern const FutureProviderFamily<std::vector<models::ExternalTaskCard>, std::string> backlogSourceCardsProvider;
// By local day: the events of every connected calendar account, in catalogue order, fetched side by
// side and sorted by start (a tie keeps that order). A calendar whose fetch fails is logged and left
// out; only when every fetch failed is the value the first failure (a CalendarIntegrationException).
// No retry: a failure stays until a refresh or a change of accounts or connections.
extern const FutureProviderFamily<std::vector<models::ExternalCalendarEvent>, DateTime> externalEventsForDayProvider;

}  // namespace tovra

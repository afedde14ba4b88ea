// What the calendar screen reads of the outside sources: which task sources are connected, the cards a
// source offers for import, and the events of the connected calendars on a day. Each source joins
// here when its import or calendar service lands; until then there is none, and the values are empty.
#pragma once

#include <string>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/external_calendar_event.h"
#include "app/models/external_task_card.h"
#include "app/platform/state/future_provider.h"
#include "app/platform/state/provider.h"

namespace tovra {

// The provider ids of the connected task sources, in the side panel's order ("trello", "github",
// "asana", "monday", "jira", "linear", "todoist", "notion", "slack", "teams", then "gmail").
extern const Provider<std::vector<std::string>> connectedTaskSourcesProvider;
// By provider id: the cards that source offers for import; empty while it is not connected.
extern const FutureProviderFamily<std::vector<models::ExternalTaskCard>, std::string> backlogSourceCardsProvider;
// By local day: the events of every connected calendar overlapping it, sorted by start. A failed fetch
// fails the value with its CalendarIntegrationException.
extern const FutureProviderFamily<std::vector<models::ExternalCalendarEvent>, DateTime> externalEventsForDayProvider;

}  // namespace tovra

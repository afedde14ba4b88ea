// The providers the root view keeps alive for the app's whole life, in this order: the tray controller,
// the agent server, the sync coordinator of each task and calendar integration (Google Calendar,
// Todoist, Trello, GitHub, Asana, Jira, Linear, Monday, Notion, Outlook Calendar, Apple Calendar) and the
// daily usage reporter. Each feature adds its provider here when it lands; so far the tray controller.
#pragma once

#include <vector>

#include "app/platform/state/provider_container.h"

namespace tovra {

[[nodiscard]] std::vector<ProviderSubscription> keepRootProvidersAlive(ProviderContainer& container);

}  // namespace tovra

// The ids of the connected task sources, in the side panel's order: "trello", "github", "asana",
// "monday", "jira", "linear", "todoist", "notion", "slack", "teams" (each while connected), then "gmail"
// while at least one Gmail account is. The calendars are never sources.
#pragma once

#include <string>
#include <vector>

#include "app/platform/state/provider.h"

namespace tovra {

extern const Provider<std::vector<std::string>> linkedTaskSourcesProvider;

}  // namespace tovra

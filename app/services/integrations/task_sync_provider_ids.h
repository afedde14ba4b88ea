// The provider ids of the two-way sync services, in the order TaskService hands a task to them: the
// three calendars first, then the task trackers. The first one that creates an item claims the task.
#pragma once

#include <array>
#include <string_view>

namespace tovra {

inline constexpr std::array<std::string_view, 11> kTaskSyncProviderIds = {
    "google_calendar", "outlook_calendar", "apple_calendar", "todoist", "trello", "github",
    "asana",           "jira",             "linear",         "monday",  "notion"};

}  // namespace tovra

// The integration catalogue: one row per integration, in the order the screens list them. Every shared
// list, order and id table is derived from these rows, so a new integration is its own service files,
// one row here, one row in the provider factory table (integration_provider_table.h) and its texts.
//
// A row's texts live in the locale data under its provider id ("integrations.<id>_title",
// "calendar.import_from_<id>_button", "calendar.import_dialog_title_<id>").
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace tovra {

// In catalogue order.
enum class IntegrationId {
  googleCalendar, appleCalendar, outlookCalendar, trello, github, asana, monday, jira, linear, todoist,
  notion, slack, teams, gmail
};

enum class IntegrationKind {
  calendar,     // two-way sync of tasks as events; never a task source
  trackerSync,  // two-way sync of tasks, and a source of tasks
  importOnly,   // a source of tasks that are imported, never written back
};

// How the integrations screen connects it.
enum class TileKind {
  own,        // a tile of its own (sign-in flows, account lists)
  token,      // one masked pasted token; the link opens the token page
  code,       // one authorization code from a sign-in the link opens afresh
  siteToken,  // a site address, an account e-mail and a masked token
};

struct IntegrationRow {
  IntegrationId id;
  std::string_view providerId;  // as stored, synced, revoked and keyed in the texts: "google_calendar"
  std::string_view name;        // task sources: the fixed product name the backlog's source menu shows
  IntegrationKind kind;
  int claimOrder;  // sync kinds: the place in which TaskService offers a task (first to create claims it)
  int pullOrder;   // sync kinds: the place in the sync coordinators' staggered first pulls
  bool microsoftOnly;    // exists only with the Microsoft switch on
  bool multiAccount;     // connected while it holds an account, not by a single connection state
  bool importDialog;     // the backlog offers an import dialog for it
  TileKind tile;
  std::string_view tileIcon;       // token tiles
  std::string_view tokenPageHost;  // token tiles: the public host of the token page
  std::string_view tokenPagePath;
  std::string_view importIcon;  // the backlog's import button
  // Single-connection kinds (not multiAccount): the status enum's name in the state's text form, and
  // what the log says when a connect throws.
  std::string_view connectionStatusName;
  std::string_view connectFailedMessage;
  bool tourExample = false;  // the tile the integrations screen's tour points at to show Connect
};

inline constexpr int kNoSync = -1;

inline constexpr std::array<IntegrationRow, 14> kIntegrations = {{
    {IntegrationId::googleCalendar, "google_calendar", "", IntegrationKind::calendar, 0, 0, false, true,
     false, TileKind::own, "", "", "", "",
     "", ""},
    {IntegrationId::appleCalendar, "apple_calendar", "", IntegrationKind::calendar, 2, 10, false, false,
     false, TileKind::own, "", "", "", "",
     "CalendarConnectionStatus", "Calendar integration connect failed"},
    {IntegrationId::outlookCalendar, "outlook_calendar", "", IntegrationKind::calendar, 1, 9, true,
     false, false, TileKind::code, "x-office-calendar-symbolic", "", "", "",
     "OutlookConnectionStatus", "Outlook Calendar connect failed"},
    {IntegrationId::trello, "trello", "Trello", IntegrationKind::trackerSync, 4, 2, false, false, false,
     TileKind::own, "", "", "", "",
     "TrelloConnectionStatus", "Trello connect failed", true},
    {IntegrationId::github, "github", "GitHub", IntegrationKind::trackerSync, 5, 3, false, false, true,
     TileKind::own, "", "", "", "text-x-script-symbolic",
     "GithubConnectionStatus", "GitHub connect failed"},
    {IntegrationId::asana, "asana", "Asana", IntegrationKind::trackerSync, 6, 4, false, false, true, TileKind::token,
     "emblem-ok-symbolic", "https://app.asana.com", "/0/my-apps", "object-select-symbolic",
     "AsanaConnectionStatus", "Asana connect failed"},
    {IntegrationId::monday, "monday", "Monday", IntegrationKind::trackerSync, 9, 7, false, false, true,
     TileKind::token, "view-grid-symbolic", "https://monday.com", "/developers/apps", "view-list-symbolic",
     "MondayConnectionStatus", "Monday connect failed"},
    {IntegrationId::jira, "jira", "Jira", IntegrationKind::trackerSync, 7, 5, false, false, true, TileKind::siteToken,
     "applications-engineering-symbolic", "https://id.atlassian.com", "/manage-profile/security/api-tokens",
     "view-list-symbolic",
     "JiraConnectionStatus", "Jira connect failed"},
    {IntegrationId::linear, "linear", "Linear", IntegrationKind::trackerSync, 8, 6, false, false, true,
     TileKind::token, "media-playlist-consecutive-symbolic", "https://linear.app", "/settings/api",
     "view-list-symbolic",
     "LinearConnectionStatus", "Linear connect failed"},
    {IntegrationId::todoist, "todoist", "Todoist", IntegrationKind::trackerSync, 3, 1, false, false, true,
     TileKind::token, "view-list-bullet-symbolic", "https://app.todoist.com", "/app/settings/integrations/developer",
     "object-select-symbolic",
     "TodoistConnectionStatus", "Todoist connect failed"},
    {IntegrationId::notion, "notion", "Notion", IntegrationKind::trackerSync, 10, 8, false, false, true,
     TileKind::token, "x-office-document-symbolic", "https://www.notion.so", "/my-integrations",
     "x-office-document-symbolic",
     "NotionConnectionStatus", "Notion connect failed"},
    {IntegrationId::slack, "slack", "Slack", IntegrationKind::importOnly, kNoSync, kNoSync, false, false, true,
     TileKind::token, "bookmark-new-symbolic", "https://api.slack.com", "/apps", "view-list-symbolic",
     "SlackConnectionStatus", "Slack connect failed"},
    {IntegrationId::teams, "teams", "Microsoft Teams", IntegrationKind::importOnly, kNoSync, kNoSync, true, false,
     true, TileKind::code, "system-users-symbolic", "", "", "system-users-symbolic",
     "TeamsConnectionStatus", "Microsoft Teams connect failed"},
    {IntegrationId::gmail, "gmail", "Gmail", IntegrationKind::importOnly, kNoSync, kNoSync, false, true, true,
     TileKind::own, "", "", "", "mail-unread-symbolic",
     "", ""},
}};

// The row whose tile the tour points at.
constexpr IntegrationId tourExampleIntegration() {
  for (const IntegrationRow& row : kIntegrations)
    if (row.tourExample) return row.id;
  return kIntegrations.front().id;
}

constexpr const IntegrationRow& integrationRow(IntegrationId id) {
  return kIntegrations[static_cast<std::size_t>(id)];
}

// The row of a provider id, or nullptr for an id no integration has.
const IntegrationRow* integrationRow(std::string_view providerId);

constexpr bool isTaskSync(const IntegrationRow& row) { return row.kind != IntegrationKind::importOnly; }
// The backlog's sources of outside tasks: every integration but the calendars.
constexpr bool isTaskSource(const IntegrationRow& row) { return row.kind != IntegrationKind::calendar; }

namespace detail {
constexpr std::size_t countTaskSync() {
  return static_cast<std::size_t>(std::count_if(kIntegrations.begin(), kIntegrations.end(), isTaskSync));
}

// The provider ids of the sync rows, each at the place `order` gives it.
constexpr std::array<std::string_view, countTaskSync()> syncIdsBy(int IntegrationRow::*order) {
  std::array<std::string_view, countTaskSync()> ids{};
  for (const IntegrationRow& row : kIntegrations)
    if (isTaskSync(row)) ids.at(static_cast<std::size_t>(row.*order)) = row.providerId;
  return ids;
}
}  // namespace detail

// The provider ids of the two-way sync services, in the order TaskService hands a task to them: the
// three calendars first, then the task trackers. The first one that creates an item claims the task.
inline constexpr auto kTaskSyncProviderIds = detail::syncIdsBy(&IntegrationRow::claimOrder);
// The same services in the order their coordinators make their first pulls.
inline constexpr auto kTaskSyncPullOrder = detail::syncIdsBy(&IntegrationRow::pullOrder);

}  // namespace tovra

// The eleven two-way sync services, each made once per graph from the preferences store, the repository,
// the credential store and the hosts of integrationEndpointsProvider. Each tracker service has its own
// HTTP client; none shares the import services' instances.
//
// The calendar services join with the calendar read services they write through: Google Calendar over
// the multi-account service and its account store, Outlook over the Outlook calendar service's Graph
// connection, Apple over a calendar-call channel of its own.
#pragma once

#include <memory>

#include "app/platform/state/provider.h"

namespace tovra {

class AppleCalendarSyncService;
class AsanaSyncService;
class GithubSyncService;
class GoogleCalendarSyncService;
class JiraSyncService;
class LinearSyncService;
class MondaySyncService;
class NotionSyncService;
class OutlookCalendarSyncService;
class TodoistSyncService;
class TrelloSyncService;

extern const Provider<std::shared_ptr<GoogleCalendarSyncService>> googleCalendarSyncServiceProvider;
extern const Provider<std::shared_ptr<OutlookCalendarSyncService>> outlookCalendarSyncServiceProvider;
extern const Provider<std::shared_ptr<AppleCalendarSyncService>> appleCalendarSyncServiceProvider;
extern const Provider<std::shared_ptr<TodoistSyncService>> todoistSyncServiceProvider;
extern const Provider<std::shared_ptr<TrelloSyncService>> trelloSyncServiceProvider;
extern const Provider<std::shared_ptr<GithubSyncService>> githubSyncServiceProvider;
extern const Provider<std::shared_ptr<AsanaSyncService>> asanaSyncServiceProvider;
extern const Provider<std::shared_ptr<JiraSyncService>> jiraSyncServiceProvider;
extern const Provider<std::shared_ptr<LinearSyncService>> linearSyncServiceProvider;
extern const Provider<std::shared_ptr<MondaySyncService>> mondaySyncServiceProvider;
extern const Provider<std::shared_ptr<NotionSyncService>> notionSyncServiceProvider;

}  // namespace tovra

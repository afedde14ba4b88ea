// The connection state of the twelve single-account integrations, one notifier each over its service
// (integration_connection_notifier.h). Each notifier restores the stored connection once when it is
// made, without a request, and turns disconnected when its service reports a refused credential.
//
//   bool connected = graph.read(asanaConnectionProvider).status == ConnectionStatus::connected;
//   co_await graph.read(asanaConnectionProvider.notifier()).connect(token);
#pragma once

#include "app/platform/state/notifier_provider.h"
#include "app/providers/integrations/integration_connection_notifier.h"

namespace tovra {

extern const NotifierProvider<CalendarConnectionNotifier> appleCalendarConnectionProvider;
// connect takes the pasted authorization code, for the address outlookCalendarServiceProvider built.
extern const NotifierProvider<OutlookConnectionNotifier> outlookConnectionProvider;
// connect takes the user token; the build's Trello application key goes with it.
extern const NotifierProvider<TrelloConnectionNotifier> trelloConnectionProvider;
extern const NotifierProvider<GithubConnectionNotifier> githubConnectionProvider;
extern const NotifierProvider<AsanaConnectionNotifier> asanaConnectionProvider;
extern const NotifierProvider<MondayConnectionNotifier> mondayConnectionProvider;
extern const NotifierProvider<JiraConnectionNotifier> jiraConnectionProvider;
extern const NotifierProvider<LinearConnectionNotifier> linearConnectionProvider;
extern const NotifierProvider<TodoistConnectionNotifier> todoistConnectionProvider;
extern const NotifierProvider<NotionConnectionNotifier> notionConnectionProvider;
extern const NotifierProvider<SlackConnectionNotifier> slackConnectionProvider;
// connect takes the pasted authorization code, for the address teamsServiceProvider built.
extern const NotifierProvider<TeamsConnectionNotifier> teamsConnectionProvider;

}  // namespace tovra

// The ten task and message import services, each made once per graph from the preferences, the
// credential store and its host in integrationEndpointsProvider, and publishing refused credentials to
// integrationRevocationsProvider. Jira and Teams are exposed as their own types (their connect differs);
// the others only through TaskImportIntegration.
#pragma once

#include <memory>

#include "app/platform/state/provider.h"

namespace tovra {

class JiraService;
class TaskImportIntegration;
class TeamsService;

extern const Provider<std::shared_ptr<TaskImportIntegration>> asanaServiceProvider;
extern const Provider<std::shared_ptr<TaskImportIntegration>> githubServiceProvider;
extern const Provider<std::shared_ptr<JiraService>> jiraServiceProvider;
extern const Provider<std::shared_ptr<TaskImportIntegration>> linearServiceProvider;
extern const Provider<std::shared_ptr<TaskImportIntegration>> mondayServiceProvider;
extern const Provider<std::shared_ptr<TaskImportIntegration>> notionServiceProvider;
extern const Provider<std::shared_ptr<TaskImportIntegration>> slackServiceProvider;
extern const Provider<std::shared_ptr<TaskImportIntegration>> todoistServiceProvider;
extern const Provider<std::shared_ptr<TaskImportIntegration>> trelloServiceProvider;
extern const Provider<std::shared_ptr<TeamsService>> teamsServiceProvider;

}  // namespace tovra

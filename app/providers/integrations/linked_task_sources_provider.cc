#include "app/providers/integrations/linked_task_sources_provider.h"

#include "app/providers/integrations/account_list_providers.h"
#include "app/providers/integrations/connection_providers.h"

namespace tovra {
namespace {

template <typename N>
void addWhileConnected(Ref& ref, const NotifierProvider<N>& connection, const char* sourceId,
                       std::vector<std::string>& sources) {
  if (ref.watch(connection).status == ConnectionStatus::connected) sources.emplace_back(sourceId);
}

}  // namespace

const Provider<std::vector<std::string>> linkedTaskSourcesProvider(
    [](Ref& ref) {
      std::vector<std::string> sources;
      addWhileConnected(ref, trelloConnectionProvider, "trello", sources);
      addWhileConnected(ref, githubConnectionProvider, "github", sources);
      addWhileConnected(ref, asanaConnectionProvider, "asana", sources);
      addWhileConnected(ref, mondayConnectionProvider, "monday", sources);
      addWhileConnected(ref, jiraConnectionProvider, "jira", sources);
      addWhileConnected(ref, linearConnectionProvider, "linear", sources);
      addWhileConnected(ref, todoistConnectionProvider, "todoist", sources);
      addWhileConnected(ref, notionConnectionProvider, "notion", sources);
      addWhileConnected(ref, slackConnectionProvider, "slack", sources);
      addWhileConnected(ref, teamsConnectionProvider, "teams", sources);
      if (!ref.watch(gmailAccountsProvider).empty()) sources.emplace_back("gmail");
      return sources;
    },
    {.name = "linkedTaskSourcesProvider"});

}  // namespace tovra

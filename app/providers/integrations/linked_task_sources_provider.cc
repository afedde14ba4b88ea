#include "app/providers/integrations/linked_task_sources_provider.h"

#include "app/providers/integrations/integration_provider_table.h"

namespace tovra {

const Provider<std::vector<std::string>> linkedTaskSourcesProvider(
    [](Ref& ref) {
      std::vector<std::string> sources;
      for (const IntegrationRow& row : kIntegrations)
        if (isTaskSource(row) && ref.watch(integrationStatusProvider(row.id)) == ConnectionStatus::connected)
          sources.emplace_back(row.providerId);
      return sources;
    },
    {.name = "linkedTaskSourcesProvider"});

}  // namespace tovra

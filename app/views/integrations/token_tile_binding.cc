#include "app/views/integrations/token_tile_binding.h"

#include <memory>
#include <utility>

#include "app/platform/state/provider_container.h"
#include "app/providers/integrations/calendar_service_providers.h"
#include "app/providers/integrations/connection_providers.h"
#include "app/providers/integrations/import_service_providers.h"
#include "app/services/integrations/outlook_calendar_service.h"
#include "app/services/integrations/teams_service.h"

namespace tovra {
namespace {

template <IntegrationConnection K, typename Credential>
TokenTileBinding readAndListen(ProviderContainer& container,
                               const NotifierProvider<IntegrationConnectionNotifier<K, Credential>>& provider) {
  ProviderContainer* graph = &container;
  const auto* p = &provider;
  TokenTileBinding binding;
  binding.read = [graph, p] {
    const ConnectionState<K> state = graph->read(*p);
    return TokenTileState{state.status, state.accountName};
  };
  binding.listen = [graph, p](std::function<void()> changed) {
    return graph->listen(*p, [changed = std::move(changed)](const ConnectionState<K>&, const ConnectionState<K>&) {
      changed();
    });
  };
  binding.disconnect = [graph, p]() -> Task<void> {
    std::shared_ptr<IntegrationConnectionNotifier<K, Credential>> notifier = graph->read(p->notifier()).shared_from_this();
    return notifier->disconnect();
  };
  return binding;
}

template <IntegrationConnection K>
TokenTileBinding tokenBinding(ProviderContainer& container,
                              const NotifierProvider<IntegrationConnectionNotifier<K>>& provider) {
  TokenTileBinding binding = readAndListen(container, provider);
  ProviderContainer* graph = &container;
  const auto* p = &provider;
  binding.connect = [graph, p](std::vector<std::string> fields) -> Task<bool> {
    std::shared_ptr<IntegrationConnectionNotifier<K>> notifier = graph->read(p->notifier()).shared_from_this();
    return notifier->connect(fields.empty() ? std::string() : std::move(fields.front()));
  };
  return binding;
}

template <IntegrationConnection K, typename Service>
TokenTileBinding signInBinding(ProviderContainer& container,
                               const NotifierProvider<IntegrationConnectionNotifier<K>>& provider,
                               const Provider<std::shared_ptr<Service>>& serviceProvider) {
  TokenTileBinding binding = tokenBinding(container, provider);
  ProviderContainer* graph = &container;
  const auto* s = &serviceProvider;
  binding.takeSignIn = [graph, s]() -> std::function<std::string()> {
    std::shared_ptr<Service> service = graph->read(*s);
    return [service] { return service->buildAuthorizeUrl(); };
  };
  return binding;
}

}  // namespace

TokenTileBinding tokenTileBinding(ProviderContainer& container, IntegrationTileId id) {
  switch (id) {
    case IntegrationTileId::asana: return tokenBinding(container, asanaConnectionProvider);
    case IntegrationTileId::monday: return tokenBinding(container, mondayConnectionProvider);
    case IntegrationTileId::linear: return tokenBinding(container, linearConnectionProvider);
    case IntegrationTileId::todoist: return tokenBinding(container, todoistConnectionProvider);
    case IntegrationTileId::notion: return tokenBinding(container, notionConnectionProvider);
    case IntegrationTileId::slack: return tokenBinding(container, slackConnectionProvider);
    case IntegrationTileId::teams: return signInBinding(container, teamsConnectionProvider, teamsServiceProvider);
    case IntegrationTileId::outlookCalendar:
      return signInBinding(container, outlookConnectionProvider, outlookCalendarServiceProvider);
    case IntegrationTileId::jira: {
      TokenTileBinding binding = readAndListen(container, jiraConnectionProvider);
      ProviderContainer* graph = &container;
      binding.connect = [graph](std::vector<std::string> fields) -> Task<bool> {
        fields.resize(3);
        std::shared_ptr<JiraConnectionNotifier> notifier = graph->read(jiraConnectionProvider.notifier()).shared_from_this();
        return notifier->connect(
            JiraCredentials{.email = std::move(fields[1]), .apiToken = std::move(fields[2]), .siteUrl = std::move(fields[0])});
      };
      return binding;
    }
    default: break;
  }
  return {};
}

}  // namespace tovra

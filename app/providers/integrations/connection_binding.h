// What a screen reads and calls of a single-connection integration's notifier, without its types: the
// state, a listener, connect with the dialog's fields and why it last failed, disconnect and, for the
// sign-in ones, a fresh sign-in address. integrationConnectionBinding (integration_provider_table.h)
// gives one by id.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/async/task.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/platform/state/provider_container.h"
#include "app/platform/state/provider_subscription.h"
#include "app/providers/integrations/integration_connection_notifier.h"

namespace tovra {

struct ConnectionBindingState {
  ConnectionStatus status = ConnectionStatus::disconnected;
  std::optional<std::string> accountName;
};

struct ConnectionBinding {
  std::function<ConnectionBindingState()> read;
  std::function<ProviderSubscription(std::function<void()> changed)> listen;
  // The trimmed field values in the dialog's order (a site-token one: site, e-mail, token); true when
  // connected.
  std::function<Task<bool>(std::vector<std::string> fields)> connect;
  std::function<Task<void>()> disconnect;
  // What made the latest connect fail, when its service threw (so the screen can name the cause).
  std::function<std::exception_ptr()> lastConnectFailure;
  // The sign-in ones only: taken once when the dialog opens, it holds the service the notifier connects
  // through; each call prepares a new sign-in and gives its address.
  std::function<std::function<std::string()>()> takeSignIn;
};

// Read, listen and disconnect; connect is the caller's, as it knows the credential.
template <IntegrationId K, typename Credential>
ConnectionBinding readAndListen(ProviderContainer& container,
                                const NotifierProvider<IntegrationConnectionNotifier<K, Credential>>& provider) {
  ProviderContainer* graph = &container;
  const auto* p = &provider;
  ConnectionBinding binding;
  binding.read = [graph, p] {
    const ConnectionState<K> state = graph->read(*p);
    return ConnectionBindingState{state.status, state.accountName};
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
  binding.lastConnectFailure = [graph, p] { return graph->read(p->notifier()).lastConnectFailure(); };
  return binding;
}

// A notifier that connects with one text (a token or a code): the first field.
template <IntegrationId K>
ConnectionBinding tokenBinding(ProviderContainer& container,
                               const NotifierProvider<IntegrationConnectionNotifier<K>>& provider) {
  ConnectionBinding binding = readAndListen(container, provider);
  ProviderContainer* graph = &container;
  const auto* p = &provider;
  binding.connect = [graph, p](std::vector<std::string> fields) -> Task<bool> {
    std::shared_ptr<IntegrationConnectionNotifier<K>> notifier = graph->read(p->notifier()).shared_from_this();
    return notifier->connect(fields.empty() ? std::string() : std::move(fields.front()));
  };
  return binding;
}

// A code from a sign-in that the service prepares.
template <IntegrationId K, typename Service>
ConnectionBinding signInBinding(ProviderContainer& container,
                                const NotifierProvider<IntegrationConnectionNotifier<K>>& provider,
                                const Provider<std::shared_ptr<Service>>& serviceProvider) {
  ConnectionBinding binding = tokenBinding(container, provider);
  ProviderContainer* graph = &container;
  const auto* s = &serviceProvider;
  binding.takeSignIn = [graph, s]() -> std::function<std::string()> {
    std::shared_ptr<Service> service = graph->read(*s);
    return [service] { return service->buildAuthorizeUrl(); };
  };
  return binding;
}

}  // namespace tovra

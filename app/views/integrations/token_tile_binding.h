// What a token tile reads and calls of its service's connection notifier, reached through providers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/platform/state/provider_subscription.h"
#include "app/providers/integrations/integration_connection_state.h"
#include "app/views/integrations/integration_catalogue.h"

namespace tovra {

class ProviderContainer;

struct TokenTileState {
  ConnectionStatus status = ConnectionStatus::disconnected;
  std::optional<std::string> accountName;
};

struct TokenTileBinding {
  std::function<TokenTileState()> read;
  std::function<ProviderSubscription(std::function<void()> changed)> listen;
  // The trimmed field values in the dialog's order (a site-token tile: site, e-mail, token); true when connected.
  std::function<Task<bool>(std::vector<std::string> fields)> connect;
  std::function<Task<void>()> disconnect;
  // The sign-in members only: taken once when the dialog opens, it holds the service the notifier
  // connects through; each call prepares a new sign-in and gives its address.
  std::function<std::function<std::string()>()> takeSignIn;
};

// The binding of a token, code or site-token tile.
TokenTileBinding tokenTileBinding(ProviderContainer& container, IntegrationTileId id);

}  // namespace tovra

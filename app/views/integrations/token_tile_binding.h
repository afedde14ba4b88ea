// What a token tile reads and calls of its service's connection notifier, reached through providers.
#pragma once

#include "app/providers/integrations/connection_binding.h"
#include "app/providers/integrations/integration_provider_table.h"
#include "app/views/integrations/integration_catalogue.h"

namespace tovra {

using TokenTileState = ConnectionBindingState;
using TokenTileBinding = ConnectionBinding;

// The binding of a token, code or site-token tile.
inline TokenTileBinding tokenTileBinding(ProviderContainer& container, IntegrationTileId id) {
  return integrationConnectionBinding(container, id);
}

}  // namespace tovra

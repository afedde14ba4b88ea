// The remote configuration of the run. Start-up overrides it with the one it initialised; a graph without
// that override (tests, tools) makes its own, not initialised.
#pragma once

#include <memory>

#include "app/platform/state/provider.h"
#include "app/services/shell/remote_config_service.h"

namespace tovra {

extern const Provider<std::shared_ptr<RemoteConfigService>> remoteConfigServiceProvider;

}  // namespace tovra

#include "app/providers/remote_config_provider.h"

namespace tovra {

const Provider<std::shared_ptr<RemoteConfigService>> remoteConfigServiceProvider(
    [](Ref&) { return std::make_shared<RemoteConfigService>(); }, {.name = "remoteConfigServiceProvider"});

}  // namespace tovra

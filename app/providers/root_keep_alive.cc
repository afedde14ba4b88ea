#include "app/providers/root_keep_alive.h"

namespace tovra {

std::vector<ProviderSubscription> keepRootProvidersAlive(ProviderContainer&) { return {}; }

}  // namespace tovra

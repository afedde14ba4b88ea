#include "app/providers/root_keep_alive.h"

#include "app/providers/tray_providers.h"

namespace tovra {

std::vector<ProviderSubscription> keepRootProvidersAlive(ProviderContainer& container) {
  std::vector<ProviderSubscription> kept;
  kept.push_back(container.listen(trayControllerProvider, [](const auto&, const auto&) {}));
  return kept;
}

}  // namespace tovra

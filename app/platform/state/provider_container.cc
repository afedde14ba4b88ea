#include "app/platform/state/provider_container.h"

namespace tovra {

ProviderContainer::ProviderContainer(std::vector<Override> overrides, RetryPolicy defaultRetry)
    : _core(std::make_shared<detail::ContainerCore>(std::move(overrides), std::move(defaultRetry))) {
  TOVRA_ASSERT_UI_THREAD();
}

ProviderContainer::~ProviderContainer() {
  TOVRA_ASSERT_UI_THREAD();
  _core->disposeAll();
}

}  // namespace tovra

#include "app/providers/integrations/github_dual_sync_target_notifier.h"

namespace tovra {

Task<void> GithubDualSyncTargetNotifier::select(std::string fullName) {
  std::shared_ptr<GithubDualSyncTargetNotifier> self = shared_from_this();
  co_await self->_setDualSyncRepo(fullName);
  self->setState(std::move(fullName));
}

}  // namespace tovra

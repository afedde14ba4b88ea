#include "app/views/integrations/github_sync_target_content.h"

namespace tovra {

SyncTargetContent githubSyncTargetContent(const AsyncValue<std::vector<std::string>>& repositories,
                                          const std::string& emptyText) {
  return syncTargetContent(repositories, emptyText, [](const std::string& fullName) {
    return SyncTargetEntry{"github-sync-target-" + fullName, fullName, 0};
  });
}

}  // namespace tovra

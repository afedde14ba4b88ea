// The GitHub repository dialog's content: one entry per repository, keyed by its full name.
#pragma once

#include <string>
#include <vector>

#include "app/views/integrations/sync_target_content.h"

namespace tovra {

SyncTargetContent githubSyncTargetContent(const AsyncValue<std::vector<std::string>>& repositories,
                                          const std::string& emptyText);

}  // namespace tovra

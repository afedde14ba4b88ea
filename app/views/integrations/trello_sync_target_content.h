// The Trello board dialog's content: one entry per open board, keyed by its id.
#pragma once

#include <string>
#include <vector>

#include "app/providers/integrations/trello_dual_sync_target_notifier.h"
#include "app/views/integrations/sync_target_content.h"

namespace tovra {

SyncTargetContent trelloSyncTargetContent(const AsyncValue<std::vector<TrelloBoardChoice>>& boards,
                                          const std::string& emptyText);

}  // namespace tovra

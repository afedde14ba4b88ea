#include "app/views/integrations/trello_sync_target_content.h"

namespace tovra {

SyncTargetContent trelloSyncTargetContent(const AsyncValue<std::vector<TrelloBoardChoice>>& boards,
                                          const std::string& emptyText) {
  return syncTargetContent(boards, emptyText, [](const TrelloBoardChoice& board) {
    return SyncTargetEntry{"trello-sync-target-" + board.id, board.name, 0};
  });
}

}  // namespace tovra

#include "app/providers/integrations/trello_dual_sync_target_notifier.h"

#include "app/core/async/spawn.h"

namespace tovra {
namespace {

Task<void> pullThenRefresh(std::function<Task<void>()> pull, std::function<void()> refresh) {
  co_await pull();
  refresh();
}

}  // namespace

Task<void> TrelloDualSyncTargetNotifier::select(TrelloBoardChoice board) {
  std::shared_ptr<TrelloDualSyncTargetNotifier> self = shared_from_this();
  co_await self->_port.setDualSyncBoard(board.id, board.firstListId);
  self->setState(board.id);
  // The pull never throws (a failed one changes nothing); the spawn's tag would log it if it did.
  spawn(pullThenRefresh(self->_port.pullRemoteChanges, self->_refresh), "Providers");
}

}  // namespace tovra

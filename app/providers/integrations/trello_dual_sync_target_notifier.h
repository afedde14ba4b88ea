// The chosen two-way sync target of Trello: a board. The initial state is the stored choice; nothing
// offers a way to clear it.
//
// Choosing a board stores it (and its first open list, or removes the list key when it has none), then
// starts a pull of the board without waiting and raises the app-wide refresh when the pull ends.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/services/integrations/trello_sync_service.h"

namespace tovra {

// One board of the Trello target list (trelloSyncTargetsProvider).
using TrelloBoardChoice = TrelloSyncTarget;

struct TrelloTargetPort {
  std::function<Task<void>(std::string boardId, std::optional<std::string> listId)> setDualSyncBoard;
  std::function<Task<void>()> pullRemoteChanges;
};

class TrelloDualSyncTargetNotifier final : public Notifier<std::optional<std::string>>,
                                           public std::enable_shared_from_this<TrelloDualSyncTargetNotifier> {
 public:
  // `storedBoardId`: "trello_dual_sync_board_id".
  TrelloDualSyncTargetNotifier(TrelloTargetPort port, std::function<void()> refresh,
                               std::optional<std::string> storedBoardId)
      : Notifier(std::move(storedBoardId)), _port(std::move(port)), _refresh(std::move(refresh)) {}

  // A failure to store the choice reaches the caller and changes nothing.
  Task<void> select(TrelloBoardChoice board);

 private:
  TrelloTargetPort _port;
  std::function<void()> _refresh;
};

}  // namespace tovra

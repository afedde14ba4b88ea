// What a sync-target dialog (GitHub repository, Trello board) shows, without its widgets: a spinner
// until the list is there, "Error: " and the failure's text form when the read failed, the dialog's empty
// text for an empty list, else one entry per target in the order received.
#pragma once

#include <string>
#include <vector>

#include "app/platform/state/async_value.h"
#include "app/providers/integrations/dual_sync_target_notifiers.h"

namespace tovra {

struct SyncTargetEntry {
  std::string key;    // "github-sync-target-" + full name, "trello-sync-target-" + board id
  std::string label;  // the full name, the board's name
  std::size_t index;  // in the list received
};

struct SyncTargetContent {
  enum class Kind { loading, failed, empty, entries };
  Kind kind = Kind::loading;
  std::string text;  // failed: "Error: …"; empty: the empty text
  std::vector<SyncTargetEntry> entries;
};

SyncTargetContent githubSyncTargetContent(const AsyncValue<std::vector<std::string>>& repositories,
                                          const std::string& emptyText);
SyncTargetContent trelloSyncTargetContent(const AsyncValue<std::vector<TrelloBoardChoice>>& boards,
                                          const std::string& emptyText);

}  // namespace tovra

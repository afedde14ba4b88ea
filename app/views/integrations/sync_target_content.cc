#include "app/views/integrations/sync_target_content.h"

#include "app/providers/calendar/import_dialog_model.h"

namespace tovra {
namespace {

template <typename T, typename Describe>
SyncTargetContent contentOf(const AsyncValue<std::vector<T>>& targets, const std::string& emptyText, Describe describe) {
  SyncTargetContent content;
  if (targets.hasError()) {
    content.kind = SyncTargetContent::Kind::failed;
    content.text = importFailureText(targets.error());  // "Error: TaskImportException(api): …"
    return content;
  }
  const std::vector<T>* list = targets.valueOrNull();
  if (!list) return content;
  if (list->empty()) {
    content.kind = SyncTargetContent::Kind::empty;
    content.text = emptyText;
    return content;
  }
  content.kind = SyncTargetContent::Kind::entries;
  for (std::size_t i = 0; i < list->size(); ++i) {
    SyncTargetEntry entry = describe((*list)[i]);
    entry.index = i;
    content.entries.push_back(std::move(entry));
  }
  return content;
}

}  // namespace

SyncTargetContent githubSyncTargetContent(const AsyncValue<std::vector<std::string>>& repositories,
                                          const std::string& emptyText) {
  return contentOf(repositories, emptyText, [](const std::string& fullName) {
    return SyncTargetEntry{"github-sync-target-" + fullName, fullName, 0};
  });
}

SyncTargetContent trelloSyncTargetContent(const AsyncValue<std::vector<TrelloBoardChoice>>& boards,
                                          const std::string& emptyText) {
  return contentOf(boards, emptyText, [](const TrelloBoardChoice& board) {
    return SyncTargetEntry{"trello-sync-target-" + board.id, board.name, 0};
  });
}

}  // namespace tovra

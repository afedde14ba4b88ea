// What a sync-target dialog shows, without its widgets: a spinner until the list is there, "Error: " and
// the failure's text form when the read failed, the dialog's empty text for an empty list, else one
// entry per target in the order received. Each integration with a sync target describes its entries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/platform/state/async_value.h"
#include "app/providers/calendar/import_dialog_model.h"

namespace tovra {

struct SyncTargetEntry {
  std::string key;    // "<provider id>-sync-target-" + the target's id
  std::string label;  // the target's name
  std::size_t index;  // in the list received
};

struct SyncTargetContent {
  enum class Kind { loading, failed, empty, entries };
  Kind kind = Kind::loading;
  std::string text;  // failed: "Error: …"; empty: the empty text
  std::vector<SyncTargetEntry> entries;
};

// `describe(target)` gives an entry's key and label.
template <typename T, typename Describe>
SyncTargetContent syncTargetContent(const AsyncValue<std::vector<T>>& targets, const std::string& emptyText,
                                    Describe describe) {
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

}  // namespace tovra

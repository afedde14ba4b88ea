#include "app/services/integrations/task_links.h"

#include <utility>

namespace tovra::task_links {

bool isLinkedTo(const models::Task& task, std::string_view providerId) {
  return task.externalProvider == providerId && task.externalEventId.has_value();
}

models::Task relinked(models::Task task, std::string providerId, std::string itemId, DateTime syncedAt) {
  task.externalProvider = std::move(providerId);
  task.externalEventId = std::move(itemId);
  task.externalSyncedAt = syncedAt;
  return task;
}

models::Task unlinkedItemGone(models::Task task) {
  if (task.statusEnum() != models::TaskStatus::completed) {
    task.status = std::string(models::taskStatusName(models::TaskStatus::backlog));
    task.scheduledStart.reset();
    task.scheduledEnd.reset();
  }
  return withoutLink(std::move(task), false);
}

models::Task withoutLink(models::Task task, bool clearAccount) {
  task.externalProvider.reset();
  task.externalEventId.reset();
  task.externalSyncedAt.reset();
  if (clearAccount) task.externalAccountId.reset();
  return task;
}

void markScheduledUnlessCompleted(models::Task& task) {
  if (task.statusEnum() == models::TaskStatus::completed) return;
  task.status = std::string(models::taskStatusName(models::TaskStatus::scheduled));
}

}  // namespace tovra::task_links

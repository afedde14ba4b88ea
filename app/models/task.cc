#include "app/models/task.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

std::string_view taskStatusName(TaskStatus status) {
  switch (status) {
    case TaskStatus::backlog: return "backlog";
    case TaskStatus::scheduled: return "scheduled";
    case TaskStatus::completed: return "completed";
  }
  return "backlog";
}

TaskStatus Task::statusEnum() const {
  for (TaskStatus candidate : kTaskStatuses)
    if (status == taskStatusName(candidate)) return candidate;
  return TaskStatus::backlog;
}

const std::vector<FieldDescriptor<Task>>& RecordTraits<Task>::fields() {
  using R = Task;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "title", .member = &R::title, .localColumn = "title", .backendColumn = "title"},
      {.name = "notes", .member = &R::notes, .localColumn = "notes", .backendColumn = "notes"},
      {.name = "status", .member = &R::status, .localColumn = "status", .backendColumn = "status"},
      {.name = "scheduledStart", .member = &R::scheduledStart, .localColumn = "scheduled_start", .backendColumn = "scheduled_start"},
      {.name = "scheduledEnd", .member = &R::scheduledEnd, .localColumn = "scheduled_end", .backendColumn = "scheduled_end"},
      {.name = "estimatedDurationMinutes", .member = &R::estimatedDurationMinutes, .localColumn = "estimated_duration_minutes", .backendColumn = "estimated_duration_minutes"},
      {.name = "category", .member = &R::category, .localColumn = "category_Category_cask_id", .backendColumn = "category"},
      {.name = "categoryId", .member = &R::categoryId, .localColumn = "", .backendColumn = "category_id", .idOf = "category"},
      {.name = "project", .member = &R::project, .localColumn = "project_Project_cask_id", .backendColumn = "project"},
      {.name = "projectId", .member = &R::projectId, .localColumn = "", .backendColumn = "project_id", .idOf = "project"},
      // The source task is a local link only; its id travels on both sides.
      {.name = "sourceTask", .member = &R::sourceTask, .localColumn = "source_task_Task_cask_id", .backendColumn = ""},
      {.name = "sourceTaskId", .member = &R::sourceTaskId, .localColumn = "source_task_id", .backendColumn = "source_task_id", .idOf = "sourceTask"},
      {.name = "completedAt", .member = &R::completedAt, .localColumn = "completed_at", .backendColumn = "completed_at"},
      {.name = "externalProvider", .member = &R::externalProvider, .localColumn = "external_provider", .backendColumn = "external_provider"},
      {.name = "externalEventId", .member = &R::externalEventId, .localColumn = "external_event_id", .backendColumn = "external_event_id"},
      {.name = "externalAccountId", .member = &R::externalAccountId, .localColumn = "external_account_id", .backendColumn = "external_account_id"},
      {.name = "externalSyncedAt", .member = &R::externalSyncedAt, .localColumn = "external_synced_at", .backendColumn = "external_synced_at"},
      {.name = "createdAt", .member = &R::createdAt, .localColumn = "created_at", .backendColumn = "created_at"},
      {.name = "updatedAt", .member = &R::updatedAt, .localColumn = "updated_at", .backendColumn = "updated_at"},
  };
  return table;
}

template class RecordAdapter<Task>;

}  // namespace tovra::models

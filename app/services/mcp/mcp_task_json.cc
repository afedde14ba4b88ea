#include "app/services/mcp/mcp_task_json.h"

namespace tovra {

void writeMcpTask(JsonText& out, const models::Task& task) {
  out.beginObject();
  out.key("id").string(task.id ? std::string_view(*task.id) : std::string_view());
  out.key("title").string(task.title);
  if (task.notes) out.key("notes").string(*task.notes);
  out.key("status").string(task.status);
  if (task.scheduledStart) out.key("scheduled_start").string(task.scheduledStart->toIso8601String());
  if (task.scheduledEnd) out.key("scheduled_end").string(task.scheduledEnd->toIso8601String());
  if (task.estimatedDurationMinutes) out.key("estimated_duration_minutes").number(*task.estimatedDurationMinutes);
  if (task.completedAt) out.key("completed_at").string(task.completedAt->toIso8601String());
  if (task.category) out.key("category").string(task.category->displayName);
  const std::optional<std::string>& sourceTaskId = task.sourceTaskId ? task.sourceTaskId
                                                   : task.sourceTask  ? task.sourceTask->id
                                                                      : task.sourceTaskId;
  if (sourceTaskId) out.key("source_task_id").string(*sourceTaskId);
  if (task.externalProvider) out.key("external_provider").string(*task.externalProvider);
  out.endObject();
}

}  // namespace tovra

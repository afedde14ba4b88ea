#include "app/services/mcp/mcp_task_json.h"

namespace tovra {

nlohmann::ordered_json mcpTaskJson(const models::Task& task) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["id"] = task.id.value_or("");
  out["title"] = task.title;
  if (task.notes) out["notes"] = *task.notes;
  out["status"] = task.status;
  if (task.scheduledStart) out["scheduled_start"] = task.scheduledStart->toIso8601String();
  if (task.scheduledEnd) out["scheduled_end"] = task.scheduledEnd->toIso8601String();
  if (task.estimatedDurationMinutes) out["estimated_duration_minutes"] = *task.estimatedDurationMinutes;
  if (task.completedAt) out["completed_at"] = task.completedAt->toIso8601String();
  if (task.category) out["category"] = task.category->displayName;
  const std::optional<std::string> sourceTaskId =
      task.sourceTaskId ? task.sourceTaskId : (task.sourceTask ? task.sourceTask->id : std::nullopt);
  if (sourceTaskId) out["source_task_id"] = *sourceTaskId;
  if (task.externalProvider) out["external_provider"] = *task.externalProvider;
  return out;
}

}  // namespace tovra

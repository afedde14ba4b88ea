// Task: the user's to-do item, in the backlog, scheduled into a slot or completed, possibly linked to
// an item of an outside service.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/time/date_time.h"
#include "app/models/category.h"
#include "app/models/project.h"

namespace tovra::models {

enum class TaskStatus { backlog, scheduled, completed };

inline constexpr std::array<TaskStatus, 3> kTaskStatuses = {TaskStatus::backlog, TaskStatus::scheduled,
                                                            TaskStatus::completed};

// The stored name: "backlog", "scheduled" or "completed".
std::string_view taskStatusName(TaskStatus status);

struct Task {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;
  std::optional<std::string> userId;
  std::string title;
  std::optional<std::string> notes;
  // Kept as written: a text that names no status stays unchanged and reads as backlog (statusEnum).
  std::string status;
  std::optional<DateTime> scheduledStart;
  std::optional<DateTime> scheduledEnd;
  std::optional<std::int64_t> estimatedDurationMinutes;
  std::shared_ptr<const Category> category;
  std::optional<std::int64_t> categoryId;  // backend only; defaults to category->id
  std::shared_ptr<const Project> project;  // set only on tasks read from the backend
  std::optional<std::string> projectId;    // backend only; defaults to project->id
  std::shared_ptr<const Task> sourceTask;  // local only: the task this one was copied from
  std::optional<std::string> sourceTaskId; // both sides; defaults to sourceTask->id
  std::optional<DateTime> completedAt;
  // The outside link: linked when externalProvider is present.
  std::optional<std::string> externalProvider;
  std::optional<std::string> externalEventId;
  std::optional<std::string> externalAccountId;
  std::optional<DateTime> externalSyncedAt;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;

  // The status whose name equals `status` exactly (letter case included); backlog when none does.
  TaskStatus statusEnum() const;
};

}  // namespace tovra::models

// TaskService: the one place through which tasks are written. Each write saves a new record through the
// repository and then, where an outside service shows the change, hands the saved task to the sync
// integrations one after another in their fixed order, each getting the task the previous one returned.
//
// It catches nothing: a failed save means nothing was pushed; a push that throws leaves the save and the
// earlier pushes in place and skips the later integrations. Every query reads the whole local task table
// and keeps the signed-in user's tasks and those made without an account. Its only state is the view of
// the ranges read last, which any finished write of tasks, from here or elsewhere, makes stale.
// "Now" is the Scheduler's. UI thread only; an operation may outlive the service.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/category.h"
#include "app/models/external_task_card.h"
#include "app/models/task.h"

namespace tovra {

class AppRepository;
class TaskSyncIntegration;

class TaskService {
 public:
  // The signed-in user's id, or none.
  using CurrentUserId = std::function<std::optional<std::string>()>;
  using Integrations = std::vector<std::shared_ptr<TaskSyncIntegration>>;

  // "external-card:" + provider + ":" + card id: a backlog chip standing for a card not imported yet.
  static constexpr const char* kExternalCardChipPrefix = "external-card:";

  TaskService(std::shared_ptr<AppRepository> repository, Integrations integrations, CurrentUserId currentUserId);
  // Without integrations: nothing is pushed anywhere.
  TaskService(std::shared_ptr<AppRepository> repository, CurrentUserId currentUserId);

  // A new backlog task; the title as given.
  Task<models::Task> createTask(std::string title, std::optional<std::string> notes = std::nullopt,
                                std::optional<std::int64_t> estimatedDurationMinutes = std::nullopt);
  // Saves withSchedule and pushes it as scheduled. An end before the start fails with
  // BackwardsWindowError, nothing saved; so do the copy and the import-and-schedule below.
  Task<models::Task> scheduleTask(models::Task task, DateTime start, DateTime end);
  // Saves withScheduledCopy and pushes the copy; the given task is not touched.
  Task<models::Task> scheduleTaskCopy(models::Task task, DateTime start, DateTime end, std::string copyId);
  // Back to the backlog without a window (completedAt kept); pushed as unscheduled.
  Task<models::Task> unscheduleTask(models::Task task);
  // Pushed as scheduled whatever the status.
  Task<models::Task> renameTask(models::Task task, std::string title);
  // Category and its id replaced (both cleared for none); not pushed.
  Task<models::Task> updateCategory(models::Task task, std::shared_ptr<const models::Category> category);
  // Completed now, window kept; only the completion-mirroring integrations hear of it.
  Task<models::Task> completeTask(models::Task task);
  // completedAt cleared; scheduled again when it has a window, else back to the backlog. Completion
  // chain as completeTask.
  Task<models::Task> reopenTask(models::Task task);
  // A scheduled task with a window gets end = start + minutes (through scheduleTask, estimate kept); a
  // backlog task without a window stores the estimate; anything else is given back unsaved.
  Task<models::Task> setPlannedDuration(models::Task task, std::int64_t minutes);
  // Every integration hears of the delete first; then the task is deleted locally.
  Task<void> deleteTask(models::Task task);
  // A linked backlog task, or none when a task already links to that card (nothing written then).
  Task<std::optional<models::Task>> importExternalCard(models::ExternalTaskCard card);
  // Imports the card (or takes the task imported before) and schedules a copy of it.
  Task<models::Task> importAndScheduleExternalCard(models::ExternalTaskCard card, std::string copyId, DateTime start,
                                                   DateTime end);
  // Saves the task as given.
  Task<models::Task> updateTask(models::Task task);
  // Scheduled tasks whose window ended before today's local midnight go back to the backlog, window
  // kept; saved one at a time in store order and pushed nowhere. Gives the saved tasks.
  Task<std::vector<models::Task>> revertStaleScheduledTasks();

  Task<std::optional<models::Task>> getTaskById(std::string id);
  // Tasks of any status whose window overlaps (from, to), both bounds strict, in store order.
  Task<std::vector<models::Task>> getTasksInRange(DateTime from, DateTime to);
  Task<std::vector<models::Task>> getBacklog();
  // Latest completion first; tasks without completedAt last.
  Task<std::vector<models::Task>> getCompleted();
  // The outside ids of the tasks linked to `providerId`.
  Task<std::set<std::string>> getImportedExternalIds(std::string providerId);
  // Per source task id, how many tasks (of any status) were copied from it.
  Task<std::map<std::string, int>> scheduledCopyCounts();

  // The record scheduleTask saves: status scheduled, the window as given, completedAt kept.
  static models::Task withSchedule(models::Task task, DateTime start, DateTime end);
  // The record scheduleTaskCopy saves: a new unlinked scheduled task copied from `task`.
  static models::Task withScheduledCopy(const models::Task& task, DateTime start, DateTime end, std::string copyId);
  // The card a chip stands for. The chip must carry its provider and outside id.
  static models::ExternalTaskCard cardFromChip(const models::Task& chip);
  static bool isExternalCardChip(const models::Task& task);
  // Down to the 15-minute grid counted from the local midnight of t's day.
  static DateTime snapToGrid(DateTime t);
  // Among the tasks with a full window: the covering one that started last, else the one whose start
  // is nearest to t. None when no task has a full window.
  static std::optional<models::Task> nearestTask(const std::vector<models::Task>& tasks, DateTime t);

  struct Parts;

 private:
  std::shared_ptr<const Parts> _parts;
};

}  // namespace tovra

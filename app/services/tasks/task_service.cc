#include "app/services/tasks/task_service.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/log_failure.h"
#include "app/models/task_estimate.h"
#include "app/services/tasks/backwards_window_error.h"
#include "app/services/tasks/record_range_view.h"
#include "app/services/tasks/task_sync_integration.h"
#include "app/services/tasks/task_visibility.h"
#include "app/store/app_repository.h"

namespace tovra {

using models::TaskStatus;

struct TaskService::Parts {
  std::shared_ptr<AppRepository> repository;
  Integrations integrations;
  CurrentUserId currentUserId;
  std::shared_ptr<RecordRangeView<models::Task>> ranges = std::make_shared<RecordRangeView<models::Task>>();

  std::optional<std::string> userId() const { return currentUserId ? currentUserId() : std::nullopt; }
};

namespace {

constexpr const char* kTag = "TaskService";

using Parts = TaskService::Parts;
using PartsPtr = std::shared_ptr<const Parts>;

enum class Push { scheduled, unscheduled };

std::string statusName(TaskStatus status) { return std::string(models::taskStatusName(status)); }

bool hasWindow(const models::Task& task) { return task.scheduledStart && task.scheduledEnd; }

// Estimates arrive from other devices, outside services and agents; readers multiply them by
// minutes, so every task read or stored here holds one within 1..kLongestTaskMinutes.
models::Task bounded(models::Task task) {
  task.estimatedDurationMinutes = models::boundedEstimate(task.estimatedDurationMinutes);
  return task;
}

void boundAll(std::vector<models::Task>& tasks) {
  for (models::Task& task : tasks) task.estimatedDurationMinutes = models::boundedEstimate(task.estimatedDurationMinutes);
}

// Every stored task the query names that the signed-in user may see, in store order.
Task<std::vector<models::Task>> visibleTasks(PartsPtr parts, RecordQuery query = {}) {
  std::vector<models::Task> tasks = co_await parts->repository->get<models::Task>(std::move(query), ReadPolicy::localOnly);
  const std::optional<std::string> userId = parts->userId();
  std::erase_if(tasks, [&](const models::Task& task) { return !isVisibleTo(task, userId); });
  boundAll(tasks);
  co_return tasks;
}

// A push that cannot be put to its service at all (an id no request path can hold) fails alone: it is
// logged, `before` stays that service's result, and the services after it still get the task.
// Anything else (a closed database) ends the whole chain, as before.
Task<models::Task> pushedAlone(std::string providerId, models::Task before, Task<models::Task> step) {
  Captured<models::Task> result = co_await captureFailure(std::move(step));
  if (!result.failure) co_return std::move(*result.value);
  if (!failureIs<std::invalid_argument>(result.failure)) std::rethrow_exception(result.failure);
  logFailure(kTag, "Could not push a task to " + providerId, result.failure);
  co_return before;
}

// Saves `record`, then hands it down the integrations, each push getting the previous one's result.
// `formerEnd`: for an unscheduled push, where the window the task had ended.
Task<models::Task> saveAndPush(PartsPtr parts, models::Task record, Push push,
                               std::optional<DateTime> formerEnd = std::nullopt) {
  models::Task current = co_await parts->repository->upsert(bounded(std::move(record)));
  for (const auto& integration : parts->integrations) {
    Task<models::Task> step = push == Push::scheduled ? integration->pushScheduledTask(current)
                                                     : integration->pushUnscheduledTask(current, formerEnd);
    current = bounded(co_await pushedAlone(integration->providerId(), current, std::move(step)));
  }
  co_return current;
}

// Saves `record`, then hands it to the integrations that mirror completion, in order.
Task<models::Task> saveAndPushCompletion(PartsPtr parts, models::Task record) {
  models::Task current = co_await parts->repository->upsert(bounded(std::move(record)));
  for (const auto& integration : parts->integrations) {
    auto* completion = dynamic_cast<TaskCompletionSync*>(integration.get());
    if (!completion) continue;
    Task<models::Task> step = completion->pushCompletionChange(current);
    current = bounded(co_await pushedAlone(integration->providerId(), current, std::move(step)));
  }
  co_return current;
}

// An end equal to the start stays allowed: outside items of no length come in through the pulls and
// are pushed again on every rename.
void refuseBackwards(const DateTime& start, const DateTime& end) {
  if (end < start) throw BackwardsWindowError();
}

Task<models::Task> scheduleWindow(PartsPtr parts, models::Task record) {
  refuseBackwards(*record.scheduledStart, *record.scheduledEnd);
  co_return co_await saveAndPush(std::move(parts), std::move(record), Push::scheduled);
}

Task<models::Task> save(PartsPtr parts, models::Task record) {
  co_return co_await parts->repository->upsert(bounded(std::move(record)));
}

Task<void> deleteAfterPushes(PartsPtr parts, models::Task task) {
  for (const auto& integration : parts->integrations) {
    Task<void> step = integration->pushDeletedTask(task);
    const std::exception_ptr failure = co_await captureFailure(std::move(step));
    if (!failure) continue;
    if (!failureIs<std::invalid_argument>(failure)) std::rethrow_exception(failure);
    logFailure(kTag, "Could not push a task's removal to " + integration->providerId(), failure);
  }
  co_await parts->repository->remove(std::move(task));
}

// The task already imported from `card`, if any.
std::optional<models::Task> linkedTask(std::vector<models::Task> tasks, const models::ExternalTaskCard& card) {
  for (models::Task& task : tasks)
    if (task.externalProvider == card.provider && task.externalEventId == card.id) return std::move(task);
  return std::nullopt;
}

// Saves a new backlog task linked to `card`.
Task<models::Task> saveImported(PartsPtr parts, models::ExternalTaskCard card) {
  const DateTime now = DateTime::now();
  models::Task imported{.id = Uuid::v4(),
                .userId = parts->userId(),
                .title = card.title,
                .notes = card.description,
                .status = statusName(TaskStatus::backlog),
                .externalProvider = card.provider,
                .externalEventId = card.id,
                .createdAt = now,
                .updatedAt = now};
  co_return co_await parts->repository->upsert(std::move(imported));
}

Task<std::optional<models::Task>> importCard(PartsPtr parts, models::ExternalTaskCard card) {
  std::vector<models::Task> tasks = co_await visibleTasks(parts);
  if (linkedTask(std::move(tasks), card)) co_return std::nullopt;
  co_return co_await saveImported(parts, std::move(card));
}

Task<models::Task> importAndSchedule(PartsPtr parts, models::ExternalTaskCard card, std::string copyId, DateTime start,
                                    DateTime end) {
  refuseBackwards(start, end);
  std::vector<models::Task> tasks = co_await visibleTasks(parts);
  std::optional<models::Task> source = linkedTask(std::move(tasks), card);
  if (!source) source = co_await saveImported(parts, std::move(card));
  co_return co_await saveAndPush(parts, TaskService::withScheduledCopy(*source, start, end, std::move(copyId)), Push::scheduled);
}

Task<std::vector<models::Task>> revertStale(PartsPtr parts) {
  const DateTime midnight = DateTime::now().startOfLocalDay();
  RecordQuery endedBefore;
  endedBefore.withinTime({.field = "scheduledEnd", .to = midnight});
  std::vector<models::Task> tasks = co_await visibleTasks(parts, std::move(endedBefore));
  std::vector<models::Task> saved;
  for (models::Task& task : tasks) {
    if (task.statusEnum() != TaskStatus::scheduled) continue;
    if (!task.scheduledEnd || !(*task.scheduledEnd < midnight)) continue;
    task.status = statusName(TaskStatus::backlog);
    saved.push_back(co_await parts->repository->upsert(std::move(task)));
  }
  co_return saved;
}

Task<std::optional<models::Task>> taskById(PartsPtr parts, std::string id) {
  RecordQuery byId = RecordQuery::whereEquals("id", std::move(id));
  byId.limit = 1;
  std::vector<models::Task> found = co_await visibleTasks(parts, std::move(byId));
  if (found.empty()) co_return std::nullopt;
  co_return std::move(found.front());
}

// The finished writes that can change a task as read: its own and those of the records it shows.
std::uint64_t taskWrites(const AppRepository& repository) {
  return repository.finishedWrites(models::RecordType::Task) + repository.finishedWrites(models::RecordType::Category) +
         repository.finishedWrites(models::RecordType::Project);
}

// Every stored task whose window overlaps (from, to), whoever it belongs to, in store order.
Task<std::vector<models::Task>> storedTasksInRange(PartsPtr parts, DateTime from, DateTime to) {
  AppRepository& repository = *parts->repository;
  // A closed database fails the read below as it always did, never answered from memory.
  if (!repository.localDatabase().isClosed()) {
    std::optional<std::vector<models::Task>> kept = parts->ranges->find(from, to, taskWrites(repository));
    if (kept) co_return std::move(*kept);
  }
  const std::uint64_t writesBeforeRead = taskWrites(repository);
  // The windows that overlap [from, to): ending after its start (past tasks pile up, so this is the
  // narrower side) and starting before its end.
  RecordQuery overlapping;
  overlapping.withinTime({.field = "scheduledEnd", .from = from + std::chrono::microseconds(1)})
      .withinTime({.field = "scheduledStart", .to = to});
  std::vector<models::Task> tasks = co_await repository.get<models::Task>(std::move(overlapping), ReadPolicy::localOnly);
  std::erase_if(tasks, [&](const models::Task& t) { return !hasWindow(t) || !(*t.scheduledStart < to) || !(*t.scheduledEnd > from); });
  boundAll(tasks);
  parts->ranges->keep(from, to, writesBeforeRead, tasks);
  co_return tasks;
}

Task<std::vector<models::Task>> tasksInRange(PartsPtr parts, DateTime from, DateTime to) {
  std::vector<models::Task> tasks = co_await storedTasksInRange(parts, from, to);
  const std::optional<std::string> userId = parts->userId();
  std::erase_if(tasks, [&](const models::Task& task) { return !isVisibleTo(task, userId); });
  co_return tasks;
}

Task<std::vector<models::Task>> tasksWithStatus(PartsPtr parts, TaskStatus status) {
  std::vector<models::Task> tasks = co_await visibleTasks(parts);
  std::erase_if(tasks, [&](const models::Task& t) { return t.statusEnum() != status; });
  co_return tasks;
}

Task<std::vector<models::Task>> completedTasks(PartsPtr parts) {
  std::vector<models::Task> tasks = co_await tasksWithStatus(parts, TaskStatus::completed);
  const DateTime epoch = DateTime::fromMicrosecondsSinceEpoch(0);
  std::stable_sort(tasks.begin(), tasks.end(), [&](const models::Task& a, const models::Task& b) {
    return a.completedAt.value_or(epoch) > b.completedAt.value_or(epoch);
  });
  co_return tasks;
}

Task<std::set<std::string>> importedExternalIds(PartsPtr parts, std::string providerId) {
  std::set<std::string> ids;
  for (const models::Task& task : co_await visibleTasks(parts))
    if (task.externalProvider == providerId && task.externalEventId) ids.insert(*task.externalEventId);
  co_return ids;
}

Task<std::map<std::string, int>> copyCounts(PartsPtr parts) {
  std::map<std::string, int> counts;
  for (const models::Task& task : co_await visibleTasks(parts))
    if (task.sourceTaskId) ++counts[*task.sourceTaskId];
  co_return counts;
}

}  // namespace

TaskService::TaskService(std::shared_ptr<AppRepository> repository, Integrations integrations, CurrentUserId currentUserId)
    : _parts(std::make_shared<const Parts>(
          Parts{.repository = std::move(repository), .integrations = std::move(integrations), .currentUserId = std::move(currentUserId)})) {}

TaskService::TaskService(std::shared_ptr<AppRepository> repository, CurrentUserId currentUserId)
    : TaskService(std::move(repository), {}, std::move(currentUserId)) {}

Task<models::Task> TaskService::createTask(std::string title, std::optional<std::string> notes,
                                          std::optional<std::int64_t> estimatedDurationMinutes) {
  const DateTime now = DateTime::now();
  models::Task task{.id = Uuid::v4(),
            .userId = _parts->userId(),
            .title = std::move(title),
            .notes = std::move(notes),
            .status = statusName(TaskStatus::backlog),
            .estimatedDurationMinutes = estimatedDurationMinutes,
            .createdAt = now,
            .updatedAt = now};
  return save(_parts, std::move(task));
}

Task<models::Task> TaskService::scheduleTask(models::Task task, DateTime start, DateTime end) {
  return scheduleWindow(_parts, withSchedule(std::move(task), start, end));
}

Task<models::Task> TaskService::scheduleTaskCopy(models::Task task, DateTime start, DateTime end, std::string copyId) {
  return scheduleWindow(_parts, withScheduledCopy(task, start, end, std::move(copyId)));
}

Task<models::Task> TaskService::unscheduleTask(models::Task task) {
  const std::optional<DateTime> formerEnd = task.scheduledEnd;
  task.status = statusName(TaskStatus::backlog);
  task.scheduledStart.reset();
  task.scheduledEnd.reset();
  return saveAndPush(_parts, std::move(task), Push::unscheduled, formerEnd);
}

Task<models::Task> TaskService::renameTask(models::Task task, std::string title) {
  task.title = std::move(title);
  return saveAndPush(_parts, std::move(task), Push::scheduled);
}

Task<models::Task> TaskService::updateCategory(models::Task task, std::shared_ptr<const models::Category> category) {
  task.categoryId = category ? category->id : std::nullopt;
  task.category = std::move(category);
  return save(_parts, std::move(task));
}

Task<models::Task> TaskService::completeTask(models::Task task) {
  task.status = statusName(TaskStatus::completed);
  task.completedAt = DateTime::now();
  return saveAndPushCompletion(_parts, std::move(task));
}

Task<models::Task> TaskService::reopenTask(models::Task task) {
  // A task without a window is not scheduled anywhere: reopened, it belongs in the backlog.
  task.status = statusName(hasWindow(task) ? TaskStatus::scheduled : TaskStatus::backlog);
  task.completedAt.reset();
  return saveAndPushCompletion(_parts, std::move(task));
}

Task<models::Task> TaskService::setPlannedDuration(models::Task task, std::int64_t minutes) {
  const TaskStatus status = task.statusEnum();
  if (status == TaskStatus::scheduled && hasWindow(task)) {
    const DateTime start = *task.scheduledStart;
    return scheduleTask(std::move(task), start, start + std::chrono::minutes(minutes));
  }
  if (status == TaskStatus::backlog && !task.scheduledStart && !task.scheduledEnd) {
    task.estimatedDurationMinutes = minutes;
    task.completedAt.reset();
    task.updatedAt = DateTime::now();
    return save(_parts, std::move(task));
  }
  return [](models::Task unchanged) -> Task<models::Task> { co_return unchanged; }(std::move(task));
}

Task<void> TaskService::deleteTask(models::Task task) { return deleteAfterPushes(_parts, std::move(task)); }

Task<std::optional<models::Task>> TaskService::importExternalCard(models::ExternalTaskCard card) {
  return importCard(_parts, std::move(card));
}

Task<models::Task> TaskService::importAndScheduleExternalCard(models::ExternalTaskCard card, std::string copyId,
                                                             DateTime start, DateTime end) {
  return importAndSchedule(_parts, std::move(card), std::move(copyId), start, end);
}

Task<models::Task> TaskService::updateTask(models::Task task) { return save(_parts, std::move(task)); }

Task<std::vector<models::Task>> TaskService::revertStaleScheduledTasks() { return revertStale(_parts); }

Task<std::optional<models::Task>> TaskService::getTaskById(std::string id) { return taskById(_parts, std::move(id)); }

Task<std::vector<models::Task>> TaskService::getTasksInRange(DateTime from, DateTime to) {
  return tasksInRange(_parts, from, to);
}

Task<std::vector<models::Task>> TaskService::getBacklog() { return tasksWithStatus(_parts, TaskStatus::backlog); }

Task<std::vector<models::Task>> TaskService::getCompleted() { return completedTasks(_parts); }

Task<std::set<std::string>> TaskService::getImportedExternalIds(std::string providerId) {
  return importedExternalIds(_parts, std::move(providerId));
}

Task<std::map<std::string, int>> TaskService::scheduledCopyCounts() { return copyCounts(_parts); }

models::Task TaskService::withSchedule(models::Task task, DateTime start, DateTime end) {
  task.status = statusName(TaskStatus::scheduled);
  task.scheduledStart = start;
  task.scheduledEnd = end;
  return task;
}

models::Task TaskService::withScheduledCopy(const models::Task& task, DateTime start, DateTime end, std::string copyId) {
  const DateTime now = DateTime::now();
  return models::Task{.id = std::move(copyId),
              .userId = task.userId,
              .title = task.title,
              .notes = task.notes,
              .status = statusName(TaskStatus::scheduled),
              .scheduledStart = start,
              .scheduledEnd = end,
              .estimatedDurationMinutes = task.estimatedDurationMinutes,
              .category = task.category,
              .categoryId = task.categoryId,
              .sourceTask = std::make_shared<const models::Task>(task),
              .sourceTaskId = task.id,
              .createdAt = now,
              .updatedAt = now};
}

models::ExternalTaskCard TaskService::cardFromChip(const models::Task& chip) {
  if (!chip.externalProvider || !chip.externalEventId)
    throw std::invalid_argument("An external card chip carries its provider and outside id");
  return models::ExternalTaskCard{
      .id = *chip.externalEventId, .provider = *chip.externalProvider, .title = chip.title, .description = chip.notes};
}

bool TaskService::isExternalCardChip(const models::Task& task) {
  return task.id && task.id->starts_with(kExternalCardChipPrefix);
}

DateTime TaskService::snapToGrid(DateTime t) {
  constexpr std::int64_t kStepMicros = std::chrono::microseconds(std::chrono::minutes(15)).count();
  const DateTime midnight = t.startOfLocalDay();
  const std::int64_t elapsed = (t - midnight).count();
  return midnight + std::chrono::microseconds(elapsed / kStepMicros * kStepMicros);
}

std::optional<models::Task> TaskService::nearestTask(const std::vector<models::Task>& tasks, DateTime t) {
  const models::Task* covering = nullptr;
  const models::Task* nearest = nullptr;
  auto distance = [&](const models::Task& task) {
    const auto d = (*task.scheduledStart - t).count();
    return d < 0 ? -d : d;
  };
  for (const models::Task& task : tasks) {
    if (!hasWindow(task)) continue;
    if (*task.scheduledStart <= t && t < *task.scheduledEnd &&
        (!covering || *task.scheduledStart > *covering->scheduledStart))
      covering = &task;
    if (!nearest || distance(task) < distance(*nearest)) nearest = &task;
  }
  if (covering) return *covering;
  if (nearest) return *nearest;
  return std::nullopt;
}

}  // namespace tovra

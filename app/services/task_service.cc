#include "app/services/task_service.h"

#include <utility>

#include "app/core/time/date_time.h"
#include "app/store/app_repository.h"

namespace tovra {

TaskService::TaskService(std::shared_ptr<AppRepository> repository, CurrentUserId currentUserId)
    : _repository(std::move(repository)), _currentUserId(std::move(currentUserId)) {}

Task<std::vector<models::Task>> TaskService::revertStaleScheduledTasks() {
  auto repository = _repository;
  const DateTime midnight = DateTime::now().startOfLocalDay();
  std::vector<models::Task> saved;
  for (models::Task task : co_await repository->get<models::Task>(ReadPolicy::localOnly)) {
    if (task.statusEnum() != models::TaskStatus::scheduled) continue;
    if (!task.scheduledEnd || !(*task.scheduledEnd < midnight)) continue;
    task.status = std::string(models::taskStatusName(models::TaskStatus::backlog));
    saved.push_back(co_await repository->upsert(std::move(task)));
  }
  co_return saved;
}

Task<std::vector<models::Task>> TaskService::getTasksInRange(DateTime from, DateTime to) {
  auto repository = _repository;
  std::vector<models::Task> tasks = co_await repository->get<models::Task>(ReadPolicy::localOnly);
  std::erase_if(tasks, [&](const models::Task& task) {
    return !task.scheduledStart || !task.scheduledEnd || !(*task.scheduledStart < to) || !(from < *task.scheduledEnd);
  });
  co_return tasks;
}

}  // namespace tovra

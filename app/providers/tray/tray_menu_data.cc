#include "app/providers/tray/tray_menu_data.h"

#include <algorithm>

namespace tovra {

std::vector<models::Task> TrayMenuData::openTasks() const {
  std::vector<models::Task> open;
  for (const models::Task& task : tasks)
    if (task.id && task.statusEnum() != models::TaskStatus::completed) open.push_back(task);
  const DateTime at = now;
  std::stable_sort(open.begin(), open.end(), [at](const models::Task& a, const models::Task& b) {
    return a.scheduledStart.value_or(at) < b.scheduledStart.value_or(at);
  });
  return open;
}

std::optional<models::Task> TrayMenuData::currentTask() const {
  for (models::Task& task : openTasks()) {
    if (!task.scheduledStart || !task.scheduledEnd) continue;
    if (*task.scheduledStart <= now && now < *task.scheduledEnd) return std::move(task);
  }
  return std::nullopt;
}

std::optional<models::Task> TrayMenuData::nextTask() const {
  for (models::Task& task : openTasks())
    if (task.scheduledStart && now < *task.scheduledStart) return std::move(task);
  return std::nullopt;
}

}  // namespace tovra

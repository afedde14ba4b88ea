#include "app/services/integrations/task_sync_service_base.h"

#include <unordered_map>
#include <utility>

#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/task_links.h"
#include "app/services/tasks/task_visibility.h"
#include "app/store/app_repository.h"

namespace tovra {

TaskSyncServiceBase::TaskSyncServiceBase(Dependencies dependencies) : _dependencies(std::move(dependencies)) {}

Task<models::Task> TaskSyncServiceBase::pushScheduledTask(models::Task task) {
  if (!task.scheduledStart || !task.scheduledEnd) co_return task;
  const std::optional<std::string> credential = co_await _credential();
  if (!credential) co_return task;
  if (_isLinkedHere(task)) {
    const std::string itemId = *task.externalEventId;
    Task<bool> update = _updateItem(*credential, task);
    if (!co_await std::move(update)) co_return task;
    co_return co_await _store(_relinked(std::move(task), itemId));
  }
  if (task.externalProvider) co_return task;  // another service's task
  const std::optional<std::string> target = _target();
  if (!target) co_return task;
  Task<std::optional<std::string>> create = _createItem(*credential, *target, task);
  const std::optional<std::string> itemId = co_await std::move(create);
  if (!itemId) co_return task;
  _createdItems().add(*itemId);
  co_return co_await _store(_relinked(std::move(task), *itemId));
}

Task<models::Task> TaskSyncServiceBase::pushUnscheduledTask(models::Task task, std::optional<DateTime>) {
  const Unschedule kind = _unscheduleKind();
  if (kind == Unschedule::nothing || !_isLinkedHere(task)) co_return task;
  const std::optional<std::string> credential = co_await _credential();
  if (!credential) co_return task;
  const std::string itemId = *task.externalEventId;
  if (kind == Unschedule::clearDate) {
    Task<bool> clear = _clearItemDate(*credential, task);
    if (!co_await std::move(clear)) co_return task;
    co_return co_await _store(_relinked(std::move(task), itemId));
  }
  Task<bool> remove = _deleteItem(*credential, task);
  if (!co_await std::move(remove)) co_return task;
  _createdItems().forget(itemId);
  co_return co_await _store(task_links::withoutLink(std::move(task), _clearsAccountOnUnlink()));
}

Task<void> TaskSyncServiceBase::pushDeletedTask(models::Task task) {
  if (!_isLinkedHere(task)) co_return;
  const std::string itemId = *task.externalEventId;
  CreatedRemoteItems created = _createdItems();
  if (!created.contains(itemId)) co_return;  // the user's own item: it stays
  const std::optional<std::string> credential = co_await _credential();
  if (!credential) co_return;
  Task<bool> remove = _deleteItem(*credential, std::move(task));
  co_await std::move(remove);
  created.forget(itemId);
}

Task<PullOutcome> TaskSyncServiceBase::pullRemoteChanges() {
  return _pulls.run([this] { return _pull(); });
}

Task<PullOutcome> TaskSyncServiceBase::_pull() {
  Task<PullOpening> opening = _openPull(_target());
  const PullOpening pull = co_await std::move(opening);
  if (pull.end()) co_return *pull.end();
  for (models::Task& task : co_await _linkedTasks(pull.start.userId)) {
    if (const RemoteItem* item = pull.fetched.find(*task.externalEventId)) {
      co_await _applyPulled(std::move(task), *item);
    } else {
      co_await _unlinkGone(std::move(task));
    }
  }
  co_return PullOutcome::pulled();
}

Task<TaskSyncServiceBase::PullStart> TaskSyncServiceBase::_startPull(std::optional<std::string> target) {
  PullStart start;
  start.userId = _signedInUserId();
  if (!start.userId) {
    start.end = PullOutcome::skipped("nobody signed in");
    co_return start;
  }
  if (!target) {
    start.end = PullOutcome::skipped("no target");
    co_return start;
  }
  start.target = std::move(*target);
  std::optional<std::string> credential = co_await _credential();
  if (!credential) {
    start.end = PullOutcome::skipped("no credential");
    co_return start;
  }
  start.credential = std::move(*credential);
  co_return start;
}

Task<TaskSyncServiceBase::PullFetch> TaskSyncServiceBase::_fetchForPull(std::string credential, std::string target) {
  Task<RemoteFetch> fetch = _fetchItems(std::move(credential), std::move(target));
  RemoteFetch fetched = co_await std::move(fetch);
  PullFetch result;
  if (fetched.failure) {
    result.end = PullOutcome::failed(*fetched.failure);
    co_return result;
  }
  result.items = std::move(fetched.items);
  for (std::size_t i = 0; i < result.items.size(); ++i) result._byId.emplace(result.items[i].id, i);
  co_return result;
}

Task<TaskSyncServiceBase::PullOpening> TaskSyncServiceBase::_openPull(std::optional<std::string> target) {
  Task<PullStart> starting = _startPull(std::move(target));
  PullOpening opening;
  opening.start = co_await std::move(starting);
  if (opening.start.end) co_return opening;
  Task<PullFetch> fetch = _fetchForPull(opening.start.credential, opening.start.target);
  opening.fetched = co_await std::move(fetch);
  co_return opening;
}

const RemoteItem* TaskSyncServiceBase::PullFetch::find(const std::string& id) const {
  const auto found = _byId.find(id);
  return found == _byId.end() ? nullptr : &items[found->second];
}

Task<void> TaskSyncServiceBase::_applyPulled(models::Task task, RemoteItem item) {
  if (std::optional<models::Task> change = _pulledChange(task, item)) co_await _store(std::move(*change));
}

Task<void> TaskSyncServiceBase::_unlinkGone(models::Task task) {
  _createdItems().forget(*task.externalEventId);
  co_await _store(task_links::unlinkedItemGone(std::move(task)));
}

std::optional<models::Task> TaskSyncServiceBase::_pulledChange(const models::Task& task, const RemoteItem& item) const {
  if (_isDone(item)) {
    // Completed once; writing it again at every pull would move its completion time each time.
    if (task.statusEnum() == models::TaskStatus::completed) return std::nullopt;
    models::Task completed = task;
    completed.status = std::string(models::taskStatusName(models::TaskStatus::completed));
    completed.completedAt = DateTime::now();
    return _relinked(std::move(completed), item.id);
  }
  const std::optional<DateTime> modified = _modifiedAt(item);
  if (modified && task.externalSyncedAt && !(*modified > *task.externalSyncedAt)) return std::nullopt;
  std::optional<models::Task> applied = _applyItem(task, item);
  if (!applied) return std::nullopt;
  return _relinked(std::move(*applied), item.id);
}

Task<bool> TaskSyncServiceBase::_clearItemDate(std::string, models::Task) { co_return false; }

bool TaskSyncServiceBase::_isLinkedHere(const models::Task& task) const {
  return task_links::isLinkedTo(task, providerId());
}

std::optional<std::string> TaskSyncServiceBase::_textPreference(const std::string& key) const {
  if (!_dependencies.preferences) return std::nullopt;
  return _dependencies.preferences->getString(key);
}

bool TaskSyncServiceBase::_flagPreference(const std::string& key) const {
  return _dependencies.preferences && _dependencies.preferences->getBool(key).value_or(false);
}

void TaskSyncServiceBase::_setTextPreference(const std::string& key, const std::optional<std::string>& value) {
  if (!_dependencies.preferences) return;
  if (value) {
    _dependencies.preferences->setString(key, *value);
  } else {
    _dependencies.preferences->remove(key);
  }
}

Task<models::Task> TaskSyncServiceBase::_store(models::Task task) {
  std::shared_ptr<AppRepository> repository = _dependencies.repository;
  co_return co_await repository->upsert(std::move(task));
}

models::Task TaskSyncServiceBase::_relinked(models::Task task, std::string itemId) const {
  return task_links::relinked(std::move(task), providerId(), std::move(itemId), DateTime::now());
}

Task<std::vector<models::Task>> TaskSyncServiceBase::_linkedTasks(std::optional<std::string> userId) {
  std::vector<models::Task> tasks = co_await _visibleTasks(userId);
  std::erase_if(tasks, [&](const models::Task& task) { return !_isLinkedHere(task); });
  co_return tasks;
}

Task<std::vector<models::Task>> TaskSyncServiceBase::_visibleTasks(std::optional<std::string> userId) {
  std::shared_ptr<AppRepository> repository = _dependencies.repository;
  std::vector<models::Task> tasks = co_await repository->get<models::Task>(ReadPolicy::localOnly);
  std::erase_if(tasks, [&](const models::Task& task) { return !isVisibleTo(task, userId); });
  co_return tasks;
}

CreatedRemoteItems TaskSyncServiceBase::_createdItems() const {
  return CreatedRemoteItems(_dependencies.preferences, providerId());
}

std::optional<std::string> TaskSyncServiceBase::_signedInUserId() const {
  return _dependencies.currentUserId ? _dependencies.currentUserId() : std::nullopt;
}

}  // namespace tovra

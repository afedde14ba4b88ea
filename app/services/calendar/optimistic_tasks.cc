#include "app/services/calendar/optimistic_tasks.h"

#include <set>

namespace tovra {

namespace {

std::optional<std::int64_t> micros(const std::optional<DateTime>& t) {
  return t ? std::optional<std::int64_t>(t->microsecondsSinceEpoch()) : std::nullopt;
}

}  // namespace

std::vector<OptimisticTasks::Window> OptimisticTasks::windowsOf(const std::vector<models::Task>& tasks) {
  std::vector<Window> out;
  out.reserve(tasks.size());
  for (const auto& task : tasks) out.emplace_back(task.id.value_or(""), micros(task.scheduledStart), micros(task.scheduledEnd));
  return out;
}

void OptimisticTasks::put(const models::Task& version) {
  if (version.id) _entries[*version.id] = Entry{version, std::nullopt};
}

void OptimisticTasks::writeEnded(const std::string& id, bool failed) {
  auto found = _entries.find(id);
  if (found == _entries.end()) return;
  found->second.endedWith = _last;
  found->second.failed = failed;
}

bool OptimisticTasks::receive(const std::vector<models::Task>& tasks) {
  std::vector<Window> windows = windowsOf(tasks);
  const std::size_t before = _entries.size();
  for (auto it = _entries.begin(); it != _entries.end();) {
    const models::Task& version = it->second.version;
    bool stored = false;
    for (const auto& task : tasks)
      if (task.id == version.id && micros(task.scheduledStart) == micros(version.scheduledStart) &&
          micros(task.scheduledEnd) == micros(version.scheduledEnd))
        stored = true;
    const bool superseded = it->second.endedWith && (it->second.failed || *it->second.endedWith != windows);
    it = stored || superseded ? _entries.erase(it) : std::next(it);
  }
  _last = std::move(windows);
  return _entries.size() != before;
}

std::vector<models::Task> OptimisticTasks::apply(const std::vector<models::Task>& tasks) const {
  std::vector<models::Task> out;
  std::set<std::string> used;
  for (const auto& task : tasks) {
    auto found = task.id ? _entries.find(*task.id) : _entries.end();
    if (found == _entries.end()) {
      out.push_back(task);
    } else {
      out.push_back(found->second.version);
      used.insert(found->first);
    }
  }
  for (const auto& [id, entry] : _entries)
    if (!used.contains(id)) out.push_back(entry.version);
  return out;
}

}  // namespace tovra

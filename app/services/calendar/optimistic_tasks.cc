#include "app/services/calendar/optimistic_tasks.h"

#include <algorithm>
#include <map>
#include <set>

namespace tovra {

namespace {

std::optional<std::int64_t> micros(const std::optional<DateTime>& t) {
  return t ? std::optional<std::int64_t>(t->microsecondsSinceEpoch()) : std::nullopt;
}

}  // namespace

OptimisticTasks::Times OptimisticTasks::timesOf(const models::Task& task) {
  return std::make_pair(micros(task.scheduledStart), micros(task.scheduledEnd));
}

OptimisticTasks::Times OptimisticTasks::timesIn(const std::vector<models::Task>& tasks, const std::string& id) {
  for (const auto& task : tasks)
    if (task.id == id) return timesOf(task);
  return std::nullopt;
}

OptimisticTasks::WriteId OptimisticTasks::put(const models::Task& version) {
  if (!version.id) return 0;
  Entry entry{.write = _nextWrite++, .version = version};
  entry.seen.push_back(timesIn(_last, *version.id));
  for (const Entry& earlier : _entries)
    if (earlier.version.id == version.id) entry.seen.push_back(timesOf(earlier.version));
  _entries.push_back(std::move(entry));
  return _entries.back().write;
}

void OptimisticTasks::writeEnded(WriteId write, bool failed) {
  auto found = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.write == write; });
  if (found == _entries.end()) return;
  found->ended = true;
  found->failed = failed;
  // Already shown as stored: no later list need come for it to go.
  if (!failed && isStored(*found, timesIn(_last, *found->version.id))) _entries.erase(found);
}

bool OptimisticTasks::receive(const std::vector<models::Task>& tasks) {
  const std::size_t before = _entries.size();
  std::erase_if(_entries, [&](Entry& entry) {
    const Times shown = timesIn(tasks, *entry.version.id);
    const bool seenBefore = std::find(entry.seen.begin(), entry.seen.end(), shown) != entry.seen.end();
    if (!entry.ended) {
      if (!seenBefore) entry.seen.push_back(shown);
      return false;
    }
    return entry.failed || isStored(entry, shown) || !seenBefore;
  });
  _last = tasks;
  return _entries.size() != before;
}

std::vector<models::Task> OptimisticTasks::apply(const std::vector<models::Task>& tasks) const {
  std::map<std::string, const models::Task*> latest;
  for (const Entry& entry : _entries) latest[*entry.version.id] = &entry.version;
  std::vector<models::Task> out;
  std::set<std::string> used;
  for (const auto& task : tasks) {
    auto found = task.id ? latest.find(*task.id) : latest.end();
    if (found == latest.end()) {
      out.push_back(task);
    } else {
      out.push_back(*found->second);
      used.insert(found->first);
    }
  }
  for (const Entry& entry : _entries)
    if (!used.contains(*entry.version.id) && latest.at(*entry.version.id) == &entry.version) {
      out.push_back(entry.version);
      used.insert(*entry.version.id);
    }
  return out;
}

}  // namespace tovra

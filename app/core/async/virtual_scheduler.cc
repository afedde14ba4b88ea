#include "app/core/async/virtual_scheduler.h"

#include <glib.h>

namespace tovra {

bool drainMainContext() {
  bool any = false;
  while (g_main_context_iteration(g_main_context_default(), FALSE)) any = true;
  return any;
}

Scheduler::TimerId VirtualScheduler::schedule(Duration delay, std::function<void()> fn) {
  TimerId id = _nextId++;
  std::int64_t due = _now + std::max<std::int64_t>(0, delay.count());
  _timers.emplace(std::make_pair(due, id), std::move(fn));
  _dueById.emplace(id, due);
  return id;
}

void VirtualScheduler::cancel(TimerId id) {
  auto it = _dueById.find(id);
  if (it == _dueById.end()) return;
  _timers.erase({it->second, id});
  _dueById.erase(it);
}

bool VirtualScheduler::fireNext() {
  if (_timers.empty()) return false;
  auto node = _timers.extract(_timers.begin());
  _dueById.erase(node.key().second);
  if (node.key().first > _now) _now = node.key().first;
  node.mapped()();
  return true;
}

void VirtualScheduler::advance(Duration d) {
  const std::int64_t target = _now + d.count();
  drainMainContext();
  while (!_timers.empty() && _timers.begin()->first.first <= target) {
    fireNext();
    drainMainContext();
  }
  _now = std::max(_now, target);
}

}  // namespace tovra

#include "app/services/aggregation/day_rebuild_locks.h"

#include <utility>

namespace tovra {

bool DayRebuildLocks::tryHold(const std::string& key) { return _held.try_emplace(key).second; }

Completer<> DayRebuildLocks::whenReleased(const std::string& key) {
  Completer<> released;
  auto held = _held.find(key);
  if (held == _held.end())
    released.complete();
  else
    held->second.push_back(released);
  return released;
}

void DayRebuildLocks::release(const std::string& key) {
  auto held = _held.find(key);
  if (held == _held.end()) return;
  std::vector<Completer<>> waiters = std::move(held->second);
  _held.erase(held);
  for (Completer<>& waiter : waiters) waiter.complete();
}

}  // namespace tovra

#include "app/services/tasks/sync_refresh_fold.h"

#include <algorithm>
#include <utility>

namespace tovra {

SyncRefreshFold::SyncRefreshFold(std::function<void()> refresh)
    : _refresh(std::move(refresh)), _scheduler(&Scheduler::current()) {}

void SyncRefreshFold::request() {
  const std::int64_t now = _scheduler->nowMicros();
  if (_timer) {
    _scheduler->cancel(*_timer);
  } else {
    _firstRequestMicros = now;
  }
  const std::int64_t due = std::min(now + kQuiet.count(), _firstRequestMicros + kLatest.count());
  _timer = _scheduler->schedule(Duration(std::max<std::int64_t>(due - now, 0)), [this] { _fire(); });
}

void SyncRefreshFold::cancel() {
  if (_timer) _scheduler->cancel(*_timer);
  _timer.reset();
}

void SyncRefreshFold::_fire() {
  _timer.reset();
  std::function<void()> refresh = _refresh;
  if (refresh) refresh();
}

}  // namespace tovra

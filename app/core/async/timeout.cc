#include "app/core/async/timeout.h"

#include <exception>
#include <utility>

#include "app/core/async/completer.h"
#include "app/core/async/spawn.h"

namespace tovra {
namespace {

std::string describe(Duration limit) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
  return "Timed out after " + std::to_string(millis) + " ms";
}

Task<void> settle(Task<void> task, Completer<void> done) {
  try {
    co_await std::move(task);
    done.complete();
  } catch (...) {
    // After the time-out nobody waits: the failure goes to spawn's log.
    if (done.isCompleted()) throw;
    done.completeError(std::current_exception());
  }
}

}  // namespace

TimeoutError::TimeoutError(Duration limit) : std::runtime_error(describe(limit)), _limit(limit) {}

Task<void> withTimeout(Task<void> task, Duration limit, std::string tag) {
  Completer<void> done;
  spawn(settle(std::move(task), done), std::move(tag));
  Scheduler& scheduler = Scheduler::current();
  const Scheduler::TimerId timer = scheduler.schedule(
      limit, [done, limit]() mutable { done.completeError(std::make_exception_ptr(TimeoutError(limit))); });
  try {
    co_await done.future();
  } catch (...) {
    scheduler.cancel(timer);
    throw;
  }
  scheduler.cancel(timer);
}

}  // namespace tovra

// withTimeout(task, limit): waits for `task` at most `limit`.
//
// When the time runs out the caller gets TimeoutError, but the task is not cancelled: it runs on in the
// background, and a failure it meets later is logged under `tag`.
#pragma once

#include <stdexcept>
#include <string>

#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"

namespace tovra {

class TimeoutError : public std::runtime_error {
 public:
  explicit TimeoutError(Duration limit);
  Duration limit() const noexcept { return _limit; }

 private:
  Duration _limit;
};

Task<void> withTimeout(Task<void> task, Duration limit, std::string tag);

}  // namespace tovra

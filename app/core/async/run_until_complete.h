// runUntilComplete(task): drives the UI thread's main loop until `task` finishes; returns its value or
// rethrows its exception. For tests and start-up only, never from inside a coroutine.
//
// With a VirtualScheduler installed, time jumps to the next timer whenever the loop is idle and no outside
// work is in flight; a task that can then never finish throws instead of hanging.
#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "app/core/async/detached.h"
#include "app/core/async/task.h"

namespace tovra {

namespace detail {
// Runs one step of the loop for a waiting driver; throws when a virtual-time task is stuck for good.
void pumpOnce();
}  // namespace detail

template <typename T>
T runUntilComplete(Task<T> task) {
  struct Outcome {
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  } outcome;
  auto drive = [](Task<T> t, Outcome* out) -> detail::Detached {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(t);
        out->value.emplace(true);
      } else {
        out->value.emplace(co_await std::move(t));
      }
    } catch (...) {
      out->error = std::current_exception();
    }
    out->done = true;
  };
  drive(std::move(task), &outcome);
  while (!outcome.done) detail::pumpOnce();
  if (outcome.error) std::rethrow_exception(outcome.error);
  if constexpr (!std::is_void_v<T>) return std::move(*outcome.value);
}

}  // namespace tovra

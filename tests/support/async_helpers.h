// Running tasks and the main loop from tests.
#pragma once

#include <glib.h>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/core/async/main_loop.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/sqlite/database.h"

namespace tovra::testing {

// Runs `task` and returns the E it threw, if it threw one.
template <typename E, typename T>
std::optional<E> thrown(Task<T> task) {
  try {
    runUntilComplete(std::move(task));
  } catch (const E& e) {
    return e;
  }
  return std::nullopt;
}

// Runs the loop until no outside work is in flight, without moving virtual time.
inline void settle() {
  while (true) {
    if (drainMainContext()) continue;
    if (PendingWork::inFlight() == 0) return;
    g_main_context_iteration(g_main_context_default(), TRUE);
  }
}

// Runs fn(Connection&) on the database's worker.
template <class F>
auto onDatabase(std::shared_ptr<sqlite::Database> db, F fn) -> Task<std::invoke_result_t<F&, sqlite::Connection&>> {
  co_return co_await db->run(std::move(fn));
}

}  // namespace tovra::testing

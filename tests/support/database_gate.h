// DatabaseGate: holds a database's worker until released, so that the reads and writes queued behind it
// wait as on a slow disk, and calls made meanwhile overlap. Release it before settling the loop.
#pragma once

#include <future>
#include <memory>

#include "app/core/async/spawn.h"
#include "app/core/sqlite/database.h"
#include "tests/support/async_helpers.h"

namespace tovra::testing {

class DatabaseGate {
 public:
  explicit DatabaseGate(std::shared_ptr<sqlite::Database> database) {
    std::shared_future<void> opened = _open.get_future().share();
    auto hold = [opened](sqlite::Connection&) { opened.wait(); };
    spawn(onDatabase(std::move(database), hold), "DatabaseGate");
  }
  ~DatabaseGate() { release(); }
  DatabaseGate(const DatabaseGate&) = delete;
  DatabaseGate& operator=(const DatabaseGate&) = delete;

  void release() {
    if (_released) return;
    _released = true;
    _open.set_value();
  }

 private:
  std::promise<void> _open;
  bool _released = false;
};

}  // namespace tovra::testing

// DayRebuildLocks: the days being rebuilt, one key per user and local day, so that two rebuilds of one
// day never run at once.
//
//   while (locks.isHeld(key)) {            // only a rebuild that must not be lost waits its turn
//     Completer<> released = locks.whenReleased(key);
//     co_await released.future();
//   }
//   if (!locks.tryHold(key)) co_return;    // any other gives way
//   ...
//   locks.release(key);                    // wakes every waiter
//
// A woken waiter looks again before it takes the key: another may have taken it first. One set per
// AggregationService, whose rebuilds are started from many places. UI thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/core/async/completer.h"

namespace tovra {

class DayRebuildLocks {
 public:
  bool isHeld(const std::string& key) const { return _held.count(key) != 0; }
  // Takes `key` when it is free.
  bool tryHold(const std::string& key);
  // Completed when the holder releases `key`; already completed when nobody holds it.
  Completer<> whenReleased(const std::string& key);
  void release(const std::string& key);

 private:
  std::map<std::string, std::vector<Completer<>>> _held;  // key -> its waiters
};

}  // namespace tovra

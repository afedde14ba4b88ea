// The unreadable rows of one records database that the log has told of already, so that reads which
// repeat at every refresh tell each row once. Reads on the database's worker share it, so it locks.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

#include "app/models/record_type.h"

namespace tovra {

class UnreadableRows {
 public:
  // True the first time the row (by its local row key, -1 when it has none) is met.
  bool firstTime(models::RecordType type, std::int64_t key) {
    std::lock_guard lock(_mutex);
    return _told.emplace(type, key).second;
  }

 private:
  std::mutex _mutex;
  std::set<std::pair<models::RecordType, std::int64_t>> _told;
};

}  // namespace tovra

// The time grid's optimistic task versions: what a drop or a resize wrote, shown at once in place of
// (or beside) the handed-in task of that id until the stored lists catch up.
//
// An entry goes when the handed-in tasks hold the same id with the same start and end. It also goes once
// its write has ended and a later list of tasks has arrived (another device may have changed the task
// meanwhile; the stored times win). A failed write's entry goes with the next list, whatever it holds:
// a push may fail after the save stood, so only the stored list tells whether the block moved, and no
// phantom block stays behind.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/task.h"

namespace tovra {

class OptimisticTasks {
 public:
  void put(const models::Task& version);
  // The write behind the entry of `id` has ended; a failed one's entry goes with the next list.
  void writeEnded(const std::string& id, bool failed);
  // New handed-in tasks: prunes, and tells whether any entry went.
  bool receive(const std::vector<models::Task>& tasks);

  bool empty() const { return _entries.empty(); }
  // The handed-in tasks with each entry in place of the task of its id, then the entries without one.
  std::vector<models::Task> apply(const std::vector<models::Task>& tasks) const;

 private:
  // Times as instants: a stored time and the same time built locally compare equal.
  using Window = std::tuple<std::string, std::optional<std::int64_t>, std::optional<std::int64_t>>;
  struct Entry {
    models::Task version;
    // Set when the write ended: the tasks on hand then; a list that differs from it is newer.
    std::optional<std::vector<Window>> endedWith;
    bool failed = false;
  };
  static std::vector<Window> windowsOf(const std::vector<models::Task>& tasks);

  std::map<std::string, Entry> _entries;
  std::vector<Window> _last;
};

}  // namespace tovra

// The time grid's optimistic task versions: what a drop or a resize wrote, shown at once in place of
// (or beside) the handed-in task of that id until the stored lists catch up.
//
// Each write has its own entry, so two quick moves of one block each keep their version until their own
// write is done; while several entries hold one id, the latest one is shown. An entry stays while its
// write runs. Once the write has ended, the entry goes with a list that shows its times (stored) or that
// shows the task at times this screen never saw for it before the write ended (another device changed
// it; the stored times win). A list showing the task where it was before (a provider handing out its old
// list again while it reloads, or one read before the save) keeps the entry. A failed write's entry goes
// with the next list, whatever it holds: a push may fail after the save stood, so only the stored list
// tells whether the block moved, and no phantom block stays behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/task.h"

namespace tovra {

class OptimisticTasks {
 public:
  using WriteId = std::uint64_t;

  // A version for the write about to start; the id names that write. A version without a task id is
  // not kept (its id is then 0).
  WriteId put(const models::Task& version);
  // That write has ended; a failed one's entry goes with the next list.
  void writeEnded(WriteId write, bool failed);
  // New handed-in tasks: prunes, and tells whether any entry went.
  bool receive(const std::vector<models::Task>& tasks);

  bool empty() const { return _entries.empty(); }
  // The handed-in tasks with each task's latest entry in its place, then the entries of ids not handed in.
  std::vector<models::Task> apply(const std::vector<models::Task>& tasks) const;

 private:
  // A task's times as instants (a stored time and the same time built locally compare equal); none
  // when the list does not hold the task.
  using Times = std::optional<std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>>;
  struct Entry {
    WriteId write = 0;
    models::Task version;
    // The times the task was seen at before the write ended: in the lists on hand meanwhile and in the
    // versions of the writes put before this one.
    std::vector<Times> seen;
    bool ended = false;
    bool failed = false;
  };
  static Times timesOf(const models::Task& task);
  static Times timesIn(const std::vector<models::Task>& tasks, const std::string& id);
  static bool isStored(const Entry& entry, const Times& shown) { return shown == timesOf(entry.version); }

  std::vector<Entry> _entries;  // in the order of put
  std::vector<models::Task> _last;
  WriteId _nextWrite = 1;
};

}  // namespace tovra

// TaskRangeView: the tasks of the few time ranges read last, kept in memory so that asking for the same
// day again (the agent server does, many times a second) need not wait on the database thread.
//
// Each range is tagged with the repository's count of finished task writes taken before its read began,
// and is given out only while that count is unchanged: a write that finished during or after the read,
// from whatever caller, makes it stale. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/task.h"

namespace tovra {

class TaskRangeView {
 public:
  static constexpr std::size_t kMaxRanges = 4;

  // The tasks kept for exactly (from, to), when kept at `writes` finished writes.
  std::optional<std::vector<models::Task>> find(DateTime from, DateTime to, std::uint64_t writes) const;
  // Keeps `tasks` for (from, to); `writesBeforeRead` is the count taken before the read that gave them.
  // Ranges kept at another count are dropped, and the oldest beyond kMaxRanges.
  void keep(DateTime from, DateTime to, std::uint64_t writesBeforeRead, std::vector<models::Task> tasks);

 private:
  struct Range {
    DateTime from;
    DateTime to;
    std::vector<models::Task> tasks;
  };
  std::uint64_t _writes = 0;
  std::vector<Range> _ranges;  // newest last
};

}  // namespace tovra

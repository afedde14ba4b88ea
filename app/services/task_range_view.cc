#include "app/services/task_range_view.h"

#include <algorithm>
#include <utility>

namespace tovra {

std::optional<std::vector<models::Task>> TaskRangeView::find(DateTime from, DateTime to, std::uint64_t writes) const {
  if (writes != _writes) return std::nullopt;
  for (const Range& range : _ranges)
    if (range.from == from && range.to == to) return range.tasks;
  return std::nullopt;
}

void TaskRangeView::keep(DateTime from, DateTime to, std::uint64_t writesBeforeRead, std::vector<models::Task> tasks) {
  // Reads finish in any order: one begun before a later write must not push out the newer ranges.
  if (writesBeforeRead < _writes) return;
  if (writesBeforeRead != _writes) {
    _ranges.clear();
    _writes = writesBeforeRead;
  }
  std::erase_if(_ranges, [&](const Range& range) { return range.from == from && range.to == to; });
  if (_ranges.size() >= kMaxRanges) _ranges.erase(_ranges.begin());
  _ranges.push_back(Range{from, to, std::move(tasks)});
}

}  // namespace tovra

// RecordRangeView: the records of the few time ranges read last, kept in memory so that asking for the
// same range again (the agent server asks for the day's tasks many times a second; a pull of the
// dashboard reads today's sessions right after the rebuild read them) need not wait on the database
// thread.
//
// Each range is tagged with the repository's count of finished writes (of the records and of those
// they show) taken before its read began, and is given out only while that count is unchanged: a
// write that finished during or after the read, from whatever caller, makes it stale. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/time/date_time.h"

namespace tovra {

template <class R>
class RecordRangeView {
 public:
  explicit RecordRangeView(std::size_t maxRanges = 4) : _maxRanges(maxRanges) {}

  // The records kept for exactly (from, to), when kept at `writes` finished writes.
  std::optional<std::vector<R>> find(DateTime from, DateTime to, std::uint64_t writes) const {
    if (writes != _writes) return std::nullopt;
    for (const Range& range : _ranges)
      if (range.from == from && range.to == to) return range.records;
    return std::nullopt;
  }

  // Keeps `records` for (from, to); `writesBeforeRead` is the count taken before the read that gave
  // them. Ranges kept at another count are dropped, and the oldest beyond the most ranges kept.
  void keep(DateTime from, DateTime to, std::uint64_t writesBeforeRead, std::vector<R> records) {
    // Reads finish in any order: one begun before a later write must not push out the newer ranges.
    if (writesBeforeRead < _writes) return;
    if (writesBeforeRead != _writes) {
      _ranges.clear();
      _writes = writesBeforeRead;
    }
    std::erase_if(_ranges, [&](const Range& range) { return range.from == from && range.to == to; });
    if (_ranges.size() >= _maxRanges) _ranges.erase(_ranges.begin());
    _ranges.push_back(Range{from, to, std::move(records)});
  }

  std::size_t maxRanges() const { return _maxRanges; }

 private:
  struct Range {
    DateTime from;
    DateTime to;
    std::vector<R> records;
  };
  std::size_t _maxRanges;
  std::uint64_t _writes = 0;
  std::vector<Range> _ranges;  // newest last
};

}  // namespace tovra

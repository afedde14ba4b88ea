// SessionSegments: the pieces of one app session cut at the 15-minute block boundaries, produced one
// at a time.
//
//   for (const BlockSegment& piece : SessionSegments(session)) totals[piece.block] += piece.seconds;
//
// A session runs from its start to its end time, or, without one, for its duration (none = 0). Each
// piece runs from the cursor to the earlier of the next block boundary and the session's end, and
// counts its whole seconds (truncated), so a piece shorter than a second counts 0. Blocks are aligned to
// the epoch and named by their start in UTC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"

namespace tovra {

struct BlockSegment {
  DateTime block;  // UTC start of the block
  std::int64_t seconds = 0;

  friend bool operator==(const BlockSegment&, const BlockSegment&) = default;
};

// Where a session stops: its end time, else its start plus its duration (none = 0).
DateTime sessionEnd(const models::AppSession& session);

class SessionSegments {
 public:
  SessionSegments(DateTime start, DateTime end) : _start(start), _end(end) {}
  explicit SessionSegments(const models::AppSession& session);

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = BlockSegment;
    using difference_type = std::ptrdiff_t;
    using pointer = const BlockSegment*;
    using reference = const BlockSegment&;

    Iterator() = default;  // the end
    Iterator(std::int64_t cursorMicros, std::int64_t endMicros) : _cursor(cursorMicros), _end(endMicros) { _load(); }

    reference operator*() const { return _current; }
    pointer operator->() const { return &_current; }
    Iterator& operator++() {
      _cursor = _pieceEnd;
      _load();
      return *this;
    }
    // Only the end iterator compares equal to an exhausted one.
    bool operator==(const Iterator& other) const { return _done == other._done && (_done || _cursor == other._cursor); }

   private:
    void _load();

    std::int64_t _cursor = 0;
    std::int64_t _end = 0;
    std::int64_t _pieceEnd = 0;
    bool _done = true;
    BlockSegment _current;
  };

  Iterator begin() const { return Iterator(_start.microsecondsSinceEpoch(), _end.microsecondsSinceEpoch()); }
  Iterator end() const { return Iterator(); }

 private:
  DateTime _start;
  DateTime _end;
};

}  // namespace tovra

#include "app/services/sessions/session_segments.h"

#include <algorithm>
#include <chrono>

#include "app/services/sessions/align_to_interval.h"

namespace tovra {

DateTime sessionEnd(const models::AppSession& session) {
  if (session.endTime) return *session.endTime;
  return session.startTime + std::chrono::seconds(session.durationSeconds.value_or(0));
}

SessionSegments::SessionSegments(const models::AppSession& session)
    : _start(session.startTime), _end(sessionEnd(session)) {}

void SessionSegments::Iterator::_load() {
  _done = _cursor >= _end;
  if (_done) return;
  const DateTime block = alignToInterval(DateTime::fromMicrosecondsSinceEpoch(_cursor, true));
  const std::int64_t boundary = (block + kBlockLength).microsecondsSinceEpoch();
  _pieceEnd = std::min(boundary, _end);
  _current = BlockSegment{block, (_pieceEnd - _cursor) / 1'000'000};
}

}  // namespace tovra

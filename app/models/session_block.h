// SessionBlock: the day's app sessions grouped into the blocks the timeline draws: one block per
// scheduled task window, and the remaining sessions joined while less than ten minutes lie between them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/task.h"

namespace tovra::models {

// The local time with the calendar fields `time` holds in its own zone, whole seconds only. A session
// time that came back from the backend as UTC keeps its written wall-clock digits.
DateTime toNominalLocal(const DateTime& time);

class SessionBlock {
 public:
  SessionBlock(std::vector<AppSession> sessions, DateTime start, DateTime end, std::optional<Task> task = std::nullopt)
      : _sessions(std::make_shared<const std::vector<AppSession>>(std::move(sessions))),
        _start(start),
        _end(end),
        _task(std::move(task)) {}

  // Sessions with more than 0 seconds, by start, joined while each starts less than 600 seconds after
  // the block's end so far.
  static std::vector<SessionBlock> groupSessions(const std::vector<AppSession>& sessions);
  // A block per task that has both a scheduled start and end (spanning exactly its window, holding the
  // sessions that overlap it and no earlier task took), then the other sessions grouped by gap; all
  // sorted by block start.
  static std::vector<SessionBlock> groupWithTasks(const std::vector<AppSession>& sessions,
                                                  const std::vector<Task>& tasks);

  const std::vector<AppSession>& sessions() const { return *_sessions; }  // in start order
  DateTime start() const { return _start; }                              // nominal local
  DateTime end() const { return _end; }                                  // nominal local
  const std::optional<Task>& task() const { return _task; }

  // The sum of the sessions' durationSeconds (absent counts 0).
  std::int64_t totalDurationSeconds() const;

 private:
  // Shared between copies: the hover and the task windows copy blocks of thousands of sessions.
  std::shared_ptr<const std::vector<AppSession>> _sessions;
  DateTime _start;
  DateTime _end;
  std::optional<Task> _task;
};

}  // namespace tovra::models

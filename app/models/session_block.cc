#include "app/models/session_block.h"

#include <algorithm>
#include <chrono>

namespace tovra::models {
namespace {

constexpr auto kJoinGap = std::chrono::seconds(600);

struct Placed {
  const AppSession* session;
  DateTime start;
  DateTime end;
};

Placed place(const AppSession& session) {
  const DateTime start = toNominalLocal(session.startTime);
  const DateTime end =
      session.endTime ? toNominalLocal(*session.endTime)
                      : toNominalLocal(session.startTime + std::chrono::seconds(session.durationSeconds.value_or(0)));
  return {&session, start, end};
}

// The sessions with more than 0 seconds, sorted by start time, placed.
std::vector<Placed> keptInStartOrder(const std::vector<AppSession>& sessions) {
  std::vector<const AppSession*> kept;
  kept.reserve(sessions.size());
  for (const auto& session : sessions)
    if (session.durationSeconds.value_or(0) > 0) kept.push_back(&session);
  std::stable_sort(kept.begin(), kept.end(), [](auto* a, auto* b) { return a->startTime < b->startTime; });
  std::vector<Placed> placed;
  placed.reserve(kept.size());
  for (const AppSession* session : kept) placed.push_back(place(*session));
  return placed;
}

// Each block's sessions are copied once, into a list of the right size.
std::vector<SessionBlock> groupByGap(const std::vector<Placed>& sorted) {
  std::vector<SessionBlock> blocks;
  std::size_t first = 0;
  while (first < sorted.size()) {
    const DateTime blockStart = sorted[first].start;
    DateTime blockEnd = sorted[first].end;
    std::size_t last = first + 1;
    while (last < sorted.size() && sorted[last].start < blockEnd + kJoinGap) {
      blockEnd = std::max(blockEnd, sorted[last].end);
      ++last;
    }
    std::vector<AppSession> sessions;
    sessions.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) sessions.push_back(*sorted[i].session);
    blocks.emplace_back(std::move(sessions), blockStart, blockEnd);
    first = last;
  }
  return blocks;
}

}  // namespace

DateTime toNominalLocal(const DateTime& time) {
  const CivilFields f = time.fields();
  return DateTime::local(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

std::vector<SessionBlock> SessionBlock::groupSessions(const std::vector<AppSession>& sessions) {
  return groupByGap(keptInStartOrder(sessions));
}

std::vector<SessionBlock> SessionBlock::groupWithTasks(const std::vector<AppSession>& sessions,
                                                       const std::vector<Task>& tasks) {
  std::vector<const Task*> scheduled;
  for (const auto& task : tasks)
    if (task.scheduledStart && task.scheduledEnd) scheduled.push_back(&task);
  if (scheduled.empty()) return groupSessions(sessions);
  std::stable_sort(scheduled.begin(), scheduled.end(),
                   [](auto* a, auto* b) { return *a->scheduledStart < *b->scheduledStart; });

  const std::vector<Placed> placed = keptInStartOrder(sessions);
  std::vector<bool> taken(placed.size(), false);

  std::vector<SessionBlock> blocks;
  for (const Task* task : scheduled) {
    const DateTime windowStart = toNominalLocal(*task->scheduledStart);
    const DateTime windowEnd = toNominalLocal(*task->scheduledEnd);
    std::vector<AppSession> inWindow;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      if (taken[i] || !(placed[i].start < windowEnd) || !(placed[i].end > windowStart)) continue;
      taken[i] = true;
      inWindow.push_back(*placed[i].session);
    }
    blocks.emplace_back(std::move(inWindow), windowStart, windowEnd, *task);
  }

  std::vector<Placed> rest;
  for (std::size_t i = 0; i < placed.size(); ++i)
    if (!taken[i]) rest.push_back(placed[i]);
  for (auto& block : groupByGap(rest)) blocks.push_back(std::move(block));

  std::stable_sort(blocks.begin(), blocks.end(), [](const SessionBlock& a, const SessionBlock& b) {
    return a.start() < b.start();
  });
  return blocks;
}

std::int64_t SessionBlock::totalDurationSeconds() const {
  std::int64_t total = 0;
  for (const auto& session : *_sessions) total += session.durationSeconds.value_or(0);
  return total;
}

}  // namespace tovra::models

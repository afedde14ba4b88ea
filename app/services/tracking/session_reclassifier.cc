#include "app/services/tracking/session_reclassifier.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/async/worker.h"
#include "app/core/async/yield_to_loop.h"
#include "app/core/log/app_logger.h"
#include "app/core/time/date_time.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/tracking/do_not_track.h"
#include "app/store/app_repository.h"
#include "app/store/offline/read_policy.h"

namespace tovra {
namespace {

using models::AppSession;

constexpr const char* kTag = SessionReclassifier::kTag;

std::optional<std::int64_t> storedCategoryId(const AppSession& session) {
  if (session.category && session.category->id) return session.category->id;
  return session.categoryId;
}

std::optional<std::string> storedProjectId(const AppSession& session) {
  if (session.projectId) return session.projectId;
  if (session.project) return session.project->id;
  return std::nullopt;
}

// Local midnights in the order first seen.
void markDay(std::vector<DateTime>& days, const DateTime& startTime) {
  const DateTime day = startTime.toLocal().startOfLocalDay();
  if (std::none_of(days.begin(), days.end(), [&](const DateTime& d) { return d.isAtSameMomentAs(day); }))
    days.push_back(day);
}

}  // namespace

SessionReclassifier::Step SessionReclassifier::categoryStep(
    std::function<std::shared_ptr<const CategorizationEngine>()> engine) {
  return [engine = std::move(engine)](AppSession& session) {
    auto category = engine()->resolve(session.appName, session.windowTitle.value_or(""));
    if (isDoNotTrack(*category)) {
      AppLogger::debug(kTag, "Deleting session " + session.id.value_or("") + " for app " + session.appName +
                                 " as it resolves to Do Not Track category.");
      return Verdict::remove;
    }
    if (storedCategoryId(session) == category->id) return Verdict::keep;
    session.categoryId = category->id;
    session.category = std::move(category);
    return Verdict::rewrite;
  };
}

SessionReclassifier::Step SessionReclassifier::projectStep(
    std::function<std::shared_ptr<const ProjectAssignmentEngine>()> engine) {
  return [engine = std::move(engine)](AppSession& session) {
    auto project = engine()->resolve(session.appName, session.windowTitle.value_or(""));
    const std::optional<std::string> projectId = project ? project->id : std::nullopt;
    if (projectId == storedProjectId(session)) return Verdict::keep;
    session.project = std::move(project);
    session.projectId = projectId;
    return Verdict::rewrite;
  };
}

Task<void> SessionReclassifier::run(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                                    AggregationService aggregation, std::string userId, Step step) {
  std::vector<AppSession> sessions = co_await repository->get<AppSession>(ReadPolicy::localOnly);
  std::vector<DateTime> days;
  std::vector<AppSession> removed;
  // Judging a year of sessions takes seconds; the window keeps drawing between slices of it.
  TimeSlice slice;
  for (AppSession& session : sessions) {
    if (slice.spent()) {
      co_await yieldToLoop();
      slice.restart();
    }
    if (session.userId != userId) continue;
    const Verdict verdict = step(session);
    if (verdict == Verdict::keep) continue;
    markDay(days, session.startTime);
    if (verdict == Verdict::remove) {
      co_await repository->remove(session);
      removed.push_back(std::move(session));
    } else {
      co_await repository->upsert(std::move(session));
    }
    slice.restart();  // the write let the loop run
  }
  // Each rebuild waits on the database, which lets the loop run.
  for (const DateTime& day : days) co_await aggregation.rebuildDay(*repository, *preferences, userId, day, removed);
  // Freeing a year of sessions at once would be a stall of its own: they are freed on a worker.
  auto release = [freed = std::move(sessions)] {};
  co_await onWorker(std::move(release));
}

}  // namespace tovra

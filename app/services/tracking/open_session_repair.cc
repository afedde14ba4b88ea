#include "app/services/tracking/open_session_repair.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/log_failure.h"
#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/tracking/session_heartbeat.h"
#include "app/store/app_repository.h"
#include "app/store/offline/read_policy.h"
#include "app/store/offline/record_query.h"

namespace tovra {
namespace {

using models::AppSession;

constexpr const char* kTag = OpenSessionRepair::kTag;

struct UserDay {
  std::string userId;
  DateTime day;  // local midnight
};

void markDay(std::vector<UserDay>& days, const std::string& userId, const DateTime& startTime) {
  const DateTime day = startTime.toLocal().startOfLocalDay();
  auto same = [&](const UserDay& d) { return d.userId == userId && d.day.isAtSameMomentAs(day); };
  if (std::none_of(days.begin(), days.end(), same)) days.push_back({userId, day});
}

Task<int> closeOpenSessions(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                            AggregationService aggregation) {
  const std::optional<HeartbeatMark> mark = SessionHeartbeat::read(*preferences);
  // Only the sessions without an end: the database picks them, on its own worker.
  std::vector<AppSession> sessions =
      co_await repository->get<AppSession>(RecordQuery::whereEquals("endTime", nullptr), ReadPolicy::localOnly);
  std::vector<UserDay> days;
  int closed = 0;
  for (AppSession& session : sessions) {
    DateTime end = session.startTime;  // nothing later is known of it
    if (mark && session.id == mark->sessionId && mark->lastSeen > session.startTime) end = mark->lastSeen;
    session.endTime = end;
    session.durationSeconds = (end - session.startTime).count() / 1'000'000;  // truncated toward zero
    const std::optional<std::string> userId = session.userId;
    const DateTime startTime = session.startTime;
    co_await repository->upsert(std::move(session));
    ++closed;
    if (userId) markDay(days, *userId, startTime);
  }
  for (const UserDay& day : days)
    co_await aggregation.rebuildDay(*repository, *preferences, day.userId, day.day);
  SessionHeartbeat::clear(*preferences);
  co_return closed;
}

Task<int> closeOpenSessionsQuietly(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                                   AggregationService aggregation) {
  Captured<int> outcome =
      co_await captureFailure(closeOpenSessions(std::move(repository), preferences, std::move(aggregation)));
  if (outcome.failure) {
    logFailure(kTag, "Failed to close the sessions an earlier run left open", outcome.failure);
    co_return 0;
  }
  if (*outcome.value > 0)
    AppLogger::info(kTag, "Closed " + std::to_string(*outcome.value) + " sessions an earlier run left open.");
  co_return *outcome.value;
}

}  // namespace

Task<int> OpenSessionRepair::run(AppRepository& repository, PreferencesStore& preferences,
                                 AggregationService aggregation) {
  return closeOpenSessionsQuietly(repository.shared_from_this(), &preferences, std::move(aggregation));
}

}  // namespace tovra

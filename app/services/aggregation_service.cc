#include "app/services/aggregation_service.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/completer.h"
#include "app/core/async/scheduler.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/log_failure.h"
#include "app/models/category.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/hourly_project_aggregate.h"
#include "app/models/project.h"
#include "app/models/user_category_setting.h"
#include "app/services/block_rows.h"
#include "app/services/block_texts.h"
#include "app/services/covered_range.h"
#include "app/services/day_rebuild_locks.h"
#include "app/services/effective_categories.h"
#include "app/services/save_block_aggregates.h"
#include "app/services/synced_hours.h"
#include "app/store/app_repository.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;
using models::HourlyAppAggregate;
using models::HourlyCategoryAggregate;
using models::HourlyProjectAggregate;
using models::Project;
using models::UserCategorySetting;

constexpr const char* kTag = AggregationService::kTag;

std::string idText(const std::optional<std::int64_t>& id) { return id ? std::to_string(*id) : "null"; }

// How each aggregate type is keyed and compared. Row keys name the block in UTC and the category or
// project by id, as every device does.
RowFunctions<HourlyCategoryAggregate> categoryFunctions(std::shared_ptr<BlockTexts> texts) {
  return {
      .hourOf = [](const HourlyCategoryAggregate& row) { return row.hour; },
      .rowKeyOf =
          [texts](const HourlyCategoryAggregate& row) {
            return row.userId.value_or("") + "|" + texts->of(row.hour) + "|" +
                   idText(categoryIdOf(row.categoryId, row.category));
          },
      .secondsOf = [](const HourlyCategoryAggregate& row) { return row.durationSeconds; },
      .sameValues =
          [](const HourlyCategoryAggregate& fresh, const HourlyCategoryAggregate& stored) {
            return fresh.durationSeconds == stored.durationSeconds && fresh.switchCount == stored.switchCount;
          },
      .wasRemoved = nullptr,
  };
}

RowFunctions<HourlyAppAggregate> appFunctions(std::shared_ptr<BlockTexts> texts, std::set<RemovedAppKey> removed) {
  RowFunctions<HourlyAppAggregate> functions{
      .hourOf = [](const HourlyAppAggregate& row) { return row.hour; },
      .rowKeyOf =
          [texts](const HourlyAppAggregate& row) {
            return "app|" + texts->of(row.hour) + "|" + row.userId.value_or("") + "|" + row.appName + "|" +
                   row.urlDomain.value_or("") + "|" + idText(categoryIdOf(row.categoryId, row.category));
          },
      .secondsOf = [](const HourlyAppAggregate& row) { return row.durationSeconds; },
      .sameValues = [](const HourlyAppAggregate& fresh,
                       const HourlyAppAggregate& stored) { return fresh.durationSeconds == stored.durationSeconds; },
      .wasRemoved = nullptr,
  };
  if (!removed.empty()) {
    functions.wasRemoved = [removed = std::move(removed)](const HourlyAppAggregate& row) {
      const std::optional<std::int64_t> categoryId = categoryIdOf(row.categoryId, row.category);
      if (!categoryId) return false;
      return removed.count(RemovedAppKey{row.hour.microsecondsSinceEpoch(),
                                         AppKey{row.appName, row.urlDomain.value_or(""), *categoryId}}) > 0;
    };
  }
  return functions;
}

RowFunctions<HourlyProjectAggregate> projectFunctions(std::shared_ptr<BlockTexts> texts) {
  return {
      .hourOf = [](const HourlyProjectAggregate& row) { return row.hour; },
      .rowKeyOf =
          [texts](const HourlyProjectAggregate& row) {
            std::optional<std::string> projectId = row.projectId;
            if (!projectId && row.project) projectId = row.project->id;
            return row.userId.value_or("") + "|" + texts->of(row.hour) + "|project:" + projectId.value_or("null");
          },
      .secondsOf = [](const HourlyProjectAggregate& row) { return row.durationSeconds; },
      .sameValues = [](const HourlyProjectAggregate& fresh,
                       const HourlyProjectAggregate& stored) { return fresh.durationSeconds == stored.durationSeconds; },
      .wasRemoved = nullptr,
  };
}

// The user's stored rows of one type whose block is covered.
template <class R>
Task<std::vector<R>> storedRows(std::shared_ptr<AppRepository> repository, std::string userId, CoveredRange range) {
  RecordQuery query = RecordQuery::whereEquals("userId", userId).withinTime({.field = "hour", .from = range.start, .to = range.end});
  co_return co_await repository->get<R>(std::move(query), ReadPolicy::localOnly);
}

// The user's sessions that may touch the covered blocks of the day starting at `dayStart`: those that
// start from the day's midnight up to `reach`, and those that start before it and end after `after`
// (or have no end stored).
Task<std::vector<AppSession>> sessionsStartingIn(std::shared_ptr<AppRepository> repository, std::string userId,
                                                 DateTime from, DateTime to) {
  RecordQuery query = RecordQuery::whereEquals("userId", userId).withinTime({.field = "startTime", .from = from, .to = to});
  co_return co_await repository->get<AppSession>(std::move(query), ReadPolicy::localOnly);
}

Task<std::vector<AppSession>> sessionsReachingInto(std::shared_ptr<AppRepository> repository, std::string userId,
                                                   DateTime dayStart, DateTime after) {
  const TimeCondition startedBefore{.field = "startTime", .to = dayStart};
  RecordQuery ended = RecordQuery::whereEquals("userId", userId)
                          .withinTime({.field = "endTime", .from = after + std::chrono::microseconds(1)})
                          .withinTime(startedBefore);
  std::vector<AppSession> sessions = co_await repository->get<AppSession>(std::move(ended), ReadPolicy::localOnly);
  // Without an end stored, the duration tells; those are few (the running session).
  RecordQuery open = RecordQuery::whereEquals("userId", userId).andEquals("endTime", nullptr).withinTime(startedBefore);
  std::vector<AppSession> running = co_await repository->get<AppSession>(std::move(open), ReadPolicy::localOnly);
  sessions.insert(sessions.end(), std::make_move_iterator(running.begin()), std::make_move_iterator(running.end()));
  co_return sessions;
}

// Steps after the lock: everything that may fail.
Task<void> rebuild(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences, std::string userId,
                   DateTime dayStart, std::string dayLabel, std::vector<AppSession> removedSessions) {
  SyncedHours::process().loadOnce(*preferences,
                                  DateTime::fromMicrosecondsSinceEpoch(Scheduler::current().nowMicros(), true));

  BlockRowsInput input{.userId = userId};
  std::vector<Category> categoryList = co_await repository->get<Category>(ReadPolicy::localOnly);
  for (const Category& category : categoryList) input.categories.push_back(std::make_shared<const Category>(category));
  std::vector<Project> projectList = co_await repository->get<Project>(ReadPolicy::localOnly);
  for (Project& project : projectList) {
    if (!project.id) continue;
    const std::string id = *project.id;
    input.projects[id] = std::make_shared<const Project>(std::move(project));
  }
  std::vector<UserCategorySetting> settings = co_await repository->get<UserCategorySetting>(ReadPolicy::localOnly);
  std::erase_if(settings, [&](const UserCategorySetting& setting) { return setting.userId != userId; });
  input.effectiveCategories = resolveEffectiveCategories(categoryList, settings);

  // The day's sessions decide how far the covered blocks reach; every session touching them counts,
  // also one that started the day before.
  const DateTime nextDay = dayStart.addDays(1).startOfLocalDay();
  std::vector<AppSession> sessions = co_await sessionsStartingIn(repository, userId, dayStart, nextDay);
  std::erase_if(removedSessions, [&](const AppSession& session) { return session.userId != userId; });
  input.range = coveredRangeOfDay(dayStart, sessions, removedSessions);
  if (sessions.empty()) AppLogger::debug(kTag, "No sessions found for " + dayLabel + ". Keeping its existing aggregates.");
  if (input.range.end > nextDay) {
    std::vector<AppSession> later = co_await sessionsStartingIn(repository, userId, nextDay, input.range.end);
    sessions.insert(sessions.end(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
  }
  std::vector<AppSession> earlier = co_await sessionsReachingInto(repository, userId, dayStart, input.range.start);
  sessions.insert(sessions.end(), std::make_move_iterator(earlier.begin()), std::make_move_iterator(earlier.end()));
  // Store order, as one read of the whole table gave them: it breaks ties between equal starts.
  std::sort(sessions.begin(), sessions.end(),
            [](const AppSession& a, const AppSession& b) { return a.caskId.value_or(0) < b.caskId.value_or(0); });
  std::erase_if(sessions, [&](const AppSession& session) { return !input.range.touches(session); });
  input.sessions = std::move(sessions);
  input.removedSessions = std::move(removedSessions);
  const CoveredRange range = input.range;
  BlockRows rows = computeBlockRows(std::move(input));

  // Save, one type after the other, against the stored rows of the covered blocks.
  auto texts = std::make_shared<BlockTexts>();
  std::vector<HourlyCategoryAggregate> storedCategoryRows =
      co_await storedRows<HourlyCategoryAggregate>(repository, userId, range);
  co_await saveBlockAggregates<HourlyCategoryAggregate>(repository, preferences, rows.blockTotals,
                                                        std::move(storedCategoryRows), std::move(rows.categoryRows),
                                                        categoryFunctions(texts));
  std::vector<HourlyAppAggregate> storedAppRows = co_await storedRows<HourlyAppAggregate>(repository, userId, range);
  co_await saveBlockAggregates<HourlyAppAggregate>(repository, preferences, rows.blockTotals, std::move(storedAppRows),
                                                   std::move(rows.appRows),
                                                   appFunctions(texts, std::move(rows.removedAppKeys)));
  std::vector<HourlyProjectAggregate> storedProjectRows =
      co_await storedRows<HourlyProjectAggregate>(repository, userId, range);
  co_await saveBlockAggregates<HourlyProjectAggregate>(repository, preferences, rows.blockTotals,
                                                       std::move(storedProjectRows), std::move(rows.projectRows),
                                                       projectFunctions(texts));

  AppLogger::debug(kTag, "Completed generating hourly aggregates for user: " + userId + " on " + dayLabel +
                             ". Daily summaries are handled on the server.");
}

Task<void> rebuildLocked(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences, std::string userId,
                         DateTime day, std::vector<AppSession> removedSessions) {
  const DateTime dayStart = day.toLocal().startOfLocalDay();
  std::string dayLabel = dayStart.toIso8601String();  // 2026-03-05T00:00:00.000
  const std::string lockKey = userId + ":" + dayLabel;
  std::replace(dayLabel.begin(), dayLabel.end(), 'T', ' ');  // 2026-03-05 00:00:00.000

  DayRebuildLocks& locks = DayRebuildLocks::process();
  // A rebuild that reflects a deletion must not be lost to one already running: it waits its turn.
  if (!removedSessions.empty()) {
    while (locks.isHeld(lockKey)) {
      Completer<> released = locks.whenReleased(lockKey);
      co_await released.future();
    }
  }
  if (!locks.tryHold(lockKey)) {
    AppLogger::debug(kTag, "Already rebuilding stats for " + dayLabel + ". Skipping duplicate request.");
    co_return;
  }
  AppLogger::debug(kTag, "Aggregating stats for day: " + dayLabel + " for user: " + userId);

  std::exception_ptr failure =
      co_await captureFailure(rebuild(repository, preferences, userId, dayStart, dayLabel, std::move(removedSessions)));
  locks.release(lockKey);
  logFailure(kTag, "Error in AggregationService.rebuildDay", failure, AppLogger::Level::error);
}

}  // namespace

Task<void> AggregationService::rebuildDay(AppRepository& repository, PreferencesStore& preferences, std::string userId,
                                          DateTime day, std::vector<models::AppSession> removedSessions) {
  return rebuildLocked(repository.shared_from_this(), &preferences, std::move(userId), day, std::move(removedSessions));
}

void AggregationService::resetForTesting() {
  DayRebuildLocks::process().clear();
  SyncedHours::process().reset();
}

}  // namespace tovra

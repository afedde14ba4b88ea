#include "app/services/aggregation/aggregation_service.h"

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
#include "app/services/aggregation/aggregation_day_reads.h"
#include "app/services/aggregation/day_rebuild_locks.h"
#include "app/services/aggregation/save_block_aggregates.h"
#include "app/services/aggregation/synced_hours.h"
#include "app/services/categories/effective_categories.h"
#include "app/services/sessions/block_rows.h"
#include "app/services/sessions/block_texts.h"
#include "app/services/sessions/covered_range.h"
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
            // Built in one buffer: a day has thousands of these rows, each keyed twice.
            const std::string& hour = texts->of(row.hour);
            const std::string category = idText(categoryIdOf(row.categoryId, row.category));
            std::string key;
            key.reserve(8 + hour.size() + (row.userId ? row.userId->size() : 0) + row.appName.size() +
                        (row.urlDomain ? row.urlDomain->size() : 0) + category.size());
            key.append("app|").append(hour).append("|").append(row.userId.value_or("")).append("|");
            key.append(row.appName).append("|").append(row.urlDomain.value_or("")).append("|").append(category);
            return key;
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

// Steps after the lock: everything that may fail.
Task<void> rebuild(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences, SyncedHours* synced,
                   std::string userId, DateTime dayStart, std::string dayLabel, std::vector<AppSession> removedSessions) {
  synced->loadOnce(*preferences, DateTime::fromMicrosecondsSinceEpoch(Scheduler::current().nowMicros(), true));

  std::erase_if(removedSessions, [&](const AppSession& session) { return session.userId != userId; });
  auto read = [userId, dayStart, removedSessions](LocalRecordStore& store) {
    return readAggregationDay(store, userId, dayStart, removedSessions);
  };
  AggregationDayReads stored = co_await repository->localDatabase().read(std::move(read));
  if (!stored.dayHasSessions)
    AppLogger::debug(kTag, "No sessions found for " + dayLabel + ". Keeping its existing aggregates.");

  BlockRowsInput input{.userId = userId, .range = stored.range};
  for (const Category& category : stored.categories) input.categories.push_back(std::make_shared<const Category>(category));
  for (Project& project : stored.projects) {
    if (!project.id) continue;
    const std::string id = *project.id;
    input.projects[id] = std::make_shared<const Project>(std::move(project));
  }
  input.effectiveCategories = resolveEffectiveCategories(stored.categories, stored.settings);
  input.sessions = std::move(stored.sessions);
  input.removedSessions = std::move(removedSessions);
  BlockRows rows = computeBlockRows(std::move(input));

  // Save, one type after the other, against the stored rows of the covered blocks.
  auto texts = std::make_shared<BlockTexts>();
  co_await saveBlockAggregates<HourlyCategoryAggregate>(repository, preferences, synced, rows.blockTotals,
                                                        std::move(stored.storedCategoryRows), std::move(rows.categoryRows),
                                                        categoryFunctions(texts));
  co_await saveBlockAggregates<HourlyAppAggregate>(repository, preferences, synced, rows.blockTotals,
                                                   std::move(stored.storedAppRows), std::move(rows.appRows),
                                                   appFunctions(texts, std::move(rows.removedAppKeys)));
  co_await saveBlockAggregates<HourlyProjectAggregate>(repository, preferences, synced, rows.blockTotals,
                                                       std::move(stored.storedProjectRows), std::move(rows.projectRows),
                                                       projectFunctions(texts));

  AppLogger::debug(kTag, "Completed generating hourly aggregates for user: " + userId + " on " + dayLabel +
                             ". Daily summaries are handled on the server.");
}

Task<void> rebuildLocked(std::shared_ptr<AggregationService::State> state, std::shared_ptr<AppRepository> repository,
                         PreferencesStore* preferences, std::string userId, DateTime day,
                         std::vector<AppSession> removedSessions) {
  const DateTime dayStart = day.toLocal().startOfLocalDay();
  std::string dayLabel = dayStart.toIso8601String();  // 2026-03-05T00:00:00.000
  const std::string lockKey = userId + ":" + dayLabel;
  std::replace(dayLabel.begin(), dayLabel.end(), 'T', ' ');  // 2026-03-05 00:00:00.000

  DayRebuildLocks& locks = state->locks;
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
      co_await captureFailure(rebuild(repository, preferences, &state->synced, userId, dayStart, dayLabel,
                                     std::move(removedSessions)));
  locks.release(lockKey);
  logFailure(kTag, "Error in AggregationService.rebuildDay", failure, AppLogger::Level::error);
}

}  // namespace

AggregationService::AggregationService() : _state(std::make_shared<State>()) {}

Task<void> AggregationService::rebuildDay(AppRepository& repository, PreferencesStore& preferences, std::string userId,
                                          DateTime day, std::vector<models::AppSession> removedSessions) const {
  return rebuildLocked(_state, repository.shared_from_this(), &preferences, std::move(userId), day,
                       std::move(removedSessions));
}

}  // namespace tovra

#include "app/services/aggregation/aggregation_day_reads.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace tovra {

using models::AppSession;

namespace {

template <class R>
void append(std::vector<R>& to, std::vector<R> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

AggregationDayReads readAggregationDay(LocalRecordStore& store, const std::string& userId, const DateTime& dayStart,
                                       const std::vector<AppSession>& removedSessions) {
  AggregationDayReads out;
  out.categories = store.get<models::Category>();
  out.projects = store.get<models::Project>();
  out.settings = store.get<models::UserCategorySetting>();
  std::erase_if(out.settings, [&](const models::UserCategorySetting& setting) { return setting.userId != userId; });

  const std::vector<FieldCondition> mine = {{"userId", userId}};
  // The day's sessions decide how far the covered blocks reach; every session touching them counts,
  // also one that started the day before.
  const DateTime nextDay = dayStart.addDays(1).startOfLocalDay();
  std::vector<AppSession> sessions = store.get<AppSession>(mine, std::nullopt, {{.field = "startTime", .from = dayStart, .to = nextDay}});
  out.dayHasSessions = !sessions.empty();
  out.range = coveredRangeOfDay(dayStart, sessions, removedSessions);
  if (out.range.end > nextDay)
    append(sessions, store.get<AppSession>(mine, std::nullopt, {{.field = "startTime", .from = nextDay, .to = out.range.end}}));
  // Those that start before the day and end inside the range; without an end stored, the duration
  // tells, and those are few (the running session).
  const TimeCondition startedBefore{.field = "startTime", .to = dayStart};
  append(sessions, store.get<AppSession>(
                       mine, std::nullopt,
                       {{.field = "endTime", .from = out.range.start + std::chrono::microseconds(1)}, startedBefore}));
  std::vector<FieldCondition> open = mine;
  open.push_back({"endTime", nullptr});
  append(sessions, store.get<AppSession>(open, std::nullopt, {startedBefore}));
  // Store order, as one read of the whole table gave them: it breaks ties between equal starts.
  std::sort(sessions.begin(), sessions.end(),
            [](const AppSession& a, const AppSession& b) { return a.caskId.value_or(0) < b.caskId.value_or(0); });
  std::erase_if(sessions, [&](const AppSession& session) { return !out.range.touches(session); });
  out.sessions = std::move(sessions);

  const std::vector<TimeCondition> blocks = {{.field = "hour", .from = out.range.start, .to = out.range.end}};
  out.storedCategoryRows = store.get<models::HourlyCategoryAggregate>(mine, std::nullopt, blocks);
  out.storedAppRows = store.get<models::HourlyAppAggregate>(mine, std::nullopt, blocks);
  out.storedProjectRows = store.get<models::HourlyProjectAggregate>(mine, std::nullopt, blocks);
  return out;
}

}  // namespace tovra

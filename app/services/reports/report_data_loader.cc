#include "app/services/reports/report_data_loader.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "app/services/reports/report_aggregates.h"
#include "app/services/reports/report_habit_sums.h"
#include "app/store/app_repository.h"
#include "app/store/category_hour_sums.h"

namespace tovra {

namespace {

// The range as a half-open window: its end is its last millisecond, so the window stops one later.
TimeCondition windowOf(const ReportRange& range, const char* field) {
  return {.field = field, .from = range.start, .to = range.end + std::chrono::milliseconds(1)};
}

// The block aggregates of a range: summed per local hour, except on today's day, whose running block
// the loader replaces by live rows and so needs row by row.
std::vector<models::HourlyCategoryAggregate> blocksOf(LocalRecordStore& store, const ReportRange& range,
                                                      const DateTime& todayStart, const DateTime& tomorrowStart) {
  const TimeCondition whole = windowOf(range, "hour");
  const DateTime todayFrom = std::max(*whole.from, todayStart);
  const DateTime todayTo = std::min(*whole.to, tomorrowStart);
  if (!(todayFrom < todayTo)) return sumCategoryHours(store, whole);
  std::vector<models::HourlyCategoryAggregate> rows;
  if (*whole.from < todayFrom) rows = sumCategoryHours(store, {.field = "hour", .from = whole.from, .to = todayFrom});
  auto today = store.get<models::HourlyCategoryAggregate>({}, std::nullopt, {{.field = "hour", .from = todayFrom, .to = todayTo}});
  rows.insert(rows.end(), std::make_move_iterator(today.begin()), std::make_move_iterator(today.end()));
  if (todayTo < *whole.to) {
    auto later = sumCategoryHours(store, {.field = "hour", .from = todayTo, .to = whole.to});
    rows.insert(rows.end(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
  }
  return rows;
}

struct StoredRows {
  std::vector<models::HourlyCategoryAggregate> current;
  std::vector<models::HourlyCategoryAggregate> previous;
  HabitLists habits;
};

}  // namespace

Task<ReportData> loadReportData(std::shared_ptr<AppRepository> repository, ReportRange current, ReportRange previous,
                                std::shared_ptr<const std::vector<models::AppSession>> todaySessions, DateTime now) {
  static const std::vector<models::AppSession> kNone;
  const std::vector<models::AppSession>& today = todaySessions ? *todaySessions : kNone;
  const DateTime todayStart = now.toLocal().startOfLocalDay();
  const DateTime tomorrowStart = todayStart.addDays(1).startOfLocalDay();
  // One hand-off for the three reads. Block starts are UTC instants; session starts are local wall
  // clocks, counted by their reading (see sumHabits).
  auto read = [current, previous, todayStart, tomorrowStart](LocalRecordStore& store) {
    StoredRows rows;
    rows.current = blocksOf(store, current, todayStart, tomorrowStart);
    rows.previous = blocksOf(store, previous, todayStart, tomorrowStart);
    rows.habits = sumHabits(store, current);
    return rows;
  };
  StoredRows stored = co_await repository->localDatabase().read(std::move(read));
  ReportData data;
  data.currentAggs = report_aggregates::forRange(stored.current, current, today, now);
  data.previousAggs = report_aggregates::forRange(stored.previous, previous, today, now);
  data.currentHabits = std::move(stored.habits);
  co_return data;
}

}  // namespace tovra

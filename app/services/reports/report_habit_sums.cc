#include "app/services/reports/report_habit_sums.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/app_session.h"
#include "app/models/session_block.h"
#include "app/store/stored_categories.h"

namespace tovra {

using models::AppSession;
using models::Category;

namespace {

bool nullOr(int type, int wanted) { return type == SQLITE_NULL || type == wanted; }

}  // namespace

HabitLists sumHabits(LocalRecordStore& store, const ReportRange& range) {
  // The loader's window: the range's wall clocks, its end being its last millisecond.
  const TimeCondition window{.field = "startTime", .from = range.start,
                             .to = range.end + std::chrono::milliseconds(1),
                             .compare = TimeCondition::Compare::wallClock};
  // Two days inside the range no zone offset (nor a clock change) can move a start out of either check,
  // and the zone lookups they need are most of a row's cost.
  const std::int64_t surelyFrom = (range.start + std::chrono::hours(48)).microsecondsSinceEpoch();
  const std::int64_t surelyTo = (range.end - std::chrono::hours(48)).microsecondsSinceEpoch();
  auto counts = [&](const DateTime& start) {
    const std::int64_t at = start.microsecondsSinceEpoch();
    if (at >= surelyFrom && at <= surelyTo) return true;
    if (!window.holds(start)) return false;
    const DateTime nominal = models::toNominalLocal(start);
    return nominal >= range.start && nominal <= range.end;
  };

  // The columns one by one instead of whole rows, from the index on `start_time`, which the text bounds
  // narrow. `id` and `user_id` are read only to leave out rows the store could not read.
  std::string sql =
      "SELECT _cask_id, id, user_id, app_name, window_title, category_Category_cask_id, start_time, duration_seconds "
      "FROM AppSession WHERE start_time IS NOT NULL";
  std::vector<sqlite::Value> bounds;
  if (const std::string narrowed = window.textBoundsSql("start_time", bounds); !narrowed.empty())
    sql += " AND " + narrowed;
  sqlite::Statement statement = store.connection().prepare(sql);
  statement.bindAll(bounds);

  StoredCategories categories(store);
  HabitTally tally;
  std::vector<std::int64_t> unreadable;
  while (statement.step()) {
    if (statement.columnType(6) != SQLITE_TEXT) continue;
    const std::optional<DateTime> start = DateTime::tryParse(statement.columnText(6));
    if (!start || !counts(*start)) continue;
    const int title = statement.columnType(4);
    const int seconds = statement.columnType(7);
    if (!nullOr(statement.columnType(1), SQLITE_TEXT) || !nullOr(statement.columnType(2), SQLITE_TEXT) ||
        statement.columnType(3) != SQLITE_TEXT || !nullOr(title, SQLITE_TEXT) || !nullOr(seconds, SQLITE_INTEGER)) {
      unreadable.push_back(statement.columnInt(0));
      continue;
    }
    std::optional<std::int64_t> category;
    if (statement.columnType(5) == SQLITE_INTEGER) category = statement.columnInt(5);
    tally.add(statement.columnInt(0), statement.columnText(3),
              title == SQLITE_TEXT ? statement.columnText(4) : std::string_view(),
              seconds == SQLITE_INTEGER ? statement.columnInt(7) : 0, categories.of(category));
  }
  // The store reads these again, row by row, to tell (once) why they are left out.
  for (std::int64_t key : unreadable) {
    for (const AppSession& session : store.get<AppSession>({{"_cask_id", key}}, 1)) {
      if (!counts(session.startTime)) continue;
      tally.add(key, session.appName, session.windowTitle.value_or(""), session.durationSeconds.value_or(0),
                session.category);
    }
  }
  return tally.take();
}

}  // namespace tovra

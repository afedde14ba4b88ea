// Reads by time window against the same filter done in memory over every row: the index narrows the
// rows by their stored text, which is local wall-clock or UTC, so the edges and the UTC rows are where a
// wrong bound would lose or add a record.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/models/app_session.h"
#include "app/models/task.h"
#include "app/providers/data_providers.h"
#include "app/services/sessions/sessions_dated_on.h"
#include "app/store/local_record_store.h"
#include "app/store/migration.h"
#include "app/store/offline/record_query.h"
#include "app/store/records_migrations.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Task;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;

class TimeWindowReadTest : public ::testing::Test {
 protected:
  TimeWindowReadTest() : connection(sqlite::Connection::open(":memory:")), store(connection) {
    applyMigrations(connection, recordsMigrations());
  }

  void session(const std::string& id, DateTime start, std::optional<DateTime> end, std::string user = "u1") {
    store.upsert(AppSession{.id = id,
                            .userId = std::move(user),
                            .appName = "Code",
                            .startTime = start,
                            .endTime = end,
                            .durationSeconds = end ? (*end - start).count() / 1'000'000 : 600});
  }

  template <class R>
  static std::vector<std::string> ids(const std::vector<R>& records) {
    std::vector<std::string> out;
    for (const R& r : records) out.push_back(*r.id);
    return out;
  }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
  sqlite::Connection connection;
  LocalRecordStore store;
};

// Local 5 March 2026 (UTC+1) and rows on both sides of its midnights, some stored in UTC.
TEST_F(TimeWindowReadTest, AWindowReturnsExactlyTheRowsTheInMemoryFilterKeeps) {
  const DateTime day = DateTime::local(2026, 3, 5);
  const DateTime next = DateTime::local(2026, 3, 6);
  session("at-start", day, day + minutes(5));
  session("just-before-start", day - microseconds(1), day + minutes(5));
  session("at-end", next, next + minutes(5));
  session("just-before-end", next - microseconds(1), next);
  session("utc-inside", DateTime::utc(2026, 3, 4, 23, 30), DateTime::utc(2026, 3, 4, 23, 40));   // 00:30 local
  session("utc-outside", DateTime::utc(2026, 3, 4, 22, 59), DateTime::utc(2026, 3, 4, 23, 10));  // 23:59 the day before
  session("utc-at-end", DateTime::utc(2026, 3, 5, 23, 0), DateTime::utc(2026, 3, 5, 23, 5));    // next midnight
  session("with-micros", day + microseconds(123), day + minutes(1));
  session("running", day + hours(9), std::nullopt);
  session("week-before", day.addDays(-7), day.addDays(-7) + minutes(5));
  session("other-user", day + hours(10), day + hours(11), "u2");

  const std::vector<AppSession> all = store.get<AppSession>();
  struct Case {
    const char* what;
    TimeCondition window;
  };
  const Case cases[] = {
      {"a local day by start", {.field = "startTime", .from = day, .to = next}},
      {"open below", {.field = "startTime", .to = day}},
      {"open above", {.field = "startTime", .from = next - microseconds(1)}},
      {"by end, ended after the start", {.field = "endTime", .from = day + microseconds(1)}},
      {"an empty window", {.field = "startTime", .from = day, .to = day}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<AppSession> want = all;
    std::erase_if(want, [&](const AppSession& s) {
      return !c.window.holds(c.window.field == "startTime" ? std::optional<DateTime>(s.startTime) : s.endTime);
    });
    EXPECT_EQ(ids(store.get<AppSession>({}, std::nullopt, {c.window})), ids(want));
  }
  EXPECT_EQ(ids(store.get<AppSession>({}, std::nullopt, {{.field = "startTime", .from = day, .to = next}})),
            (std::vector<std::string>{"at-start", "just-before-end", "utc-inside", "with-micros", "running", "other-user"}));
}

// The SQL bounds follow the zone's offsets near each bound: where the clock goes back, the same local
// reading names two instants, and zones far from UTC on either side stretch the distance to UTC texts.
TEST_F(TimeWindowReadTest, WindowsStayExactWhereTheClockChangesAndFarFromUtc) {
  struct Zone {
    const char* tz;
    DateTime (*bound)();  // a moment where the clock changes, or a plain midnight
  };
  const Zone zones[] = {
      {"Europe/Berlin", [] { return DateTime::utc(2026, 10, 25, 1); }},     // 03:00 summer time becomes 02:00
      {"Europe/Berlin", [] { return DateTime::utc(2026, 3, 29, 1); }},      // 02:00 becomes 03:00
      {"America/New_York", [] { return DateTime::utc(2026, 11, 1, 6); }},  // 02:00 daylight time becomes 01:00
      {"Pacific/Kiritimati", [] { return DateTime::local(2026, 3, 5); }},  // UTC+14
      {"Pacific/Pago_Pago", [] { return DateTime::local(2026, 3, 5); }},   // UTC-11
      {"Asia/Kolkata", [] { return DateTime::local(2026, 3, 5); }},        // UTC+5:30
  };
  for (const Zone& zone : zones) {
    testing::ScopedTimeZone inZone{zone.tz};
    connection.execute("DELETE FROM AppSession");
    const DateTime bound = zone.bound();
    // Every 20 minutes from a day and a quarter before to after the bound, in local and in UTC form.
    int n = 0;
    for (DateTime start = bound - hours(30); start < bound + hours(30); start += minutes(20), ++n) {
      const DateTime stored = n % 2 ? start.toUtc() : start.toLocal();
      session("s" + std::to_string(n), stored, stored + minutes(5));
    }
    const std::vector<AppSession> all = store.get<AppSession>();
    const TimeCondition windows[] = {
        {.field = "startTime", .from = bound - hours(1), .to = bound},
        {.field = "startTime", .from = bound, .to = bound + hours(1)},
        {.field = "startTime", .to = bound},
        {.field = "startTime", .from = bound},
        {.field = "startTime", .from = bound + microseconds(1), .to = bound + minutes(20) + microseconds(1)},
    };
    for (const TimeCondition& window : windows) {
      SCOPED_TRACE(std::string(zone.tz) + " " + bound.toIso8601String() + " from " +
                   (window.from ? window.from->toIso8601String() : "-") + " to " +
                   (window.to ? window.to->toIso8601String() : "-"));
      std::vector<AppSession> want = all;
      std::erase_if(want, [&](const AppSession& s) { return !window.holds(s.startTime); });
      EXPECT_FALSE(want.empty());
      EXPECT_EQ(ids(store.get<AppSession>({}, std::nullopt, {window})), ids(want));
    }
  }
}

TEST_F(TimeWindowReadTest, EqualityAndWindowTogetherAndTheLimitCountsOnlyKeptRows) {
  const DateTime day = DateTime::local(2026, 3, 5);
  // Inside the text margin but outside the window: the limit must not be spent on them.
  session("evening-before", day - hours(2), day - hours(1));
  session("late-evening-before", day - hours(1), day - minutes(30));
  session("first", day + hours(8), day + hours(9));
  session("second", day + hours(10), day + hours(11));
  session("someone-else", day + hours(9), day + hours(10), "u2");

  const std::vector<FieldCondition> mine = {{"userId", std::string("u1")}};
  const TimeCondition today{.field = "startTime", .from = day, .to = day.addDays(1)};
  EXPECT_EQ(ids(store.get<AppSession>(mine, std::nullopt, {today})), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(ids(store.get<AppSession>(mine, 1, {today})), (std::vector<std::string>{"first"}));
}

TEST_F(TimeWindowReadTest, TheDayReadsUseTheirIndexes) {
  auto plan = [&](const std::string& sql) {
    std::string text;
    for (const auto& row : connection.query("EXPLAIN QUERY PLAN " + sql, {std::string("u1"), std::string("a"), std::string("b")}))
      text += row.getText("detail").value_or("") + "\n";
    return text;
  };
  EXPECT_NE(plan("SELECT * FROM AppSession WHERE user_id = ? AND (start_time >= ? AND start_time < ?)")
                .find("index_AppSession_on_user_id_start_time"),
            std::string::npos);
  EXPECT_NE(plan("SELECT * FROM AppSession WHERE ? IS NOT NULL AND (start_time >= ? AND start_time < ?)")
                .find("index_AppSession_on_start_time"),
            std::string::npos);
  // The sessions reaching into a day from before it: only the first window may take an index.
  EXPECT_NE(plan("SELECT * FROM AppSession WHERE user_id = ? AND (end_time >= ?) AND (+start_time < ?)")
                .find("index_AppSession_on_user_id_end_time"),
            std::string::npos);
  EXPECT_NE(plan("SELECT * FROM HourlyAppAggregate WHERE user_id = ? AND (hour >= ? AND hour < ?)")
                .find("index_HourlyAppAggregate_on_user_id_hour"),
            std::string::npos);
  // The reports read every user's category blocks of a range.
  EXPECT_NE(plan("SELECT * FROM HourlyCategoryAggregate WHERE ? IS NOT NULL AND hour IS NOT NULL AND hour >= ? AND hour < ?")
                .find("index_HourlyCategoryAggregate_on_hour"),
            std::string::npos);
}

TEST_F(TimeWindowReadTest, AFieldWithoutAColumnIsRefusedAndBoundsAreNeverSql) {
  EXPECT_THROW(store.get<AppSession>({}, std::nullopt, {{.field = "start_time); DROP TABLE AppSession; --", .to = DateTime::local(2026, 3, 5)}}),
               std::invalid_argument);
  session("kept", DateTime::local(2026, 3, 5, 9), DateTime::local(2026, 3, 5, 10));
  EXPECT_EQ(store.get<AppSession>().size(), 1u);
}

// Tasks whose window overlaps [from, to): the task service's day read.
TEST_F(TimeWindowReadTest, OverlappingTaskWindowsMatchTheInMemoryTest) {
  const DateTime nine = DateTime::local(2026, 3, 5, 9);
  const DateTime ten = DateTime::local(2026, 3, 5, 10);
  auto task = [&](const std::string& id, std::optional<DateTime> start, std::optional<DateTime> end) {
    store.upsert(Task{.id = id, .title = id, .status = "scheduled", .scheduledStart = start, .scheduledEnd = end});
  };
  task("ends-at-from", DateTime::local(2026, 3, 5, 8), nine);
  task("starts-at-to", ten, DateTime::local(2026, 3, 5, 11));
  task("across", DateTime::local(2026, 3, 4, 8), DateTime::local(2026, 3, 6, 8));
  task("inside", nine + minutes(15), nine + minutes(30));
  task("utc-inside", DateTime::utc(2026, 3, 5, 8, 30), DateTime::utc(2026, 3, 5, 8, 45));
  task("backlog", std::nullopt, std::nullopt);
  task("start-only", nine + minutes(15), std::nullopt);

  std::vector<Task> want = store.get<Task>();
  std::erase_if(want, [&](const Task& t) {
    return !t.scheduledStart || !t.scheduledEnd || !(*t.scheduledStart < ten) || !(*t.scheduledEnd > nine);
  });
  const std::vector<TimeCondition> overlapping = {{.field = "scheduledStart", .to = ten},
                                                  {.field = "scheduledEnd", .from = nine + microseconds(1)}};
  EXPECT_EQ(ids(store.get<Task>({}, std::nullopt, overlapping)), ids(want));
  EXPECT_EQ(ids(want), (std::vector<std::string>{"across", "inside", "utc-inside"}));
}

// Today's sessions and the daily report count a session by its own calendar date, which for one stored
// in UTC is the UTC date: the read by date must hold every one of them and no other.
TEST_F(TimeWindowReadTest, TheReadByDateKeepsExactlyTheSessionsOfThatCalendarDate) {
  const DateTime day = DateTime::local(2026, 3, 5);
  session("local-first-minute", day, day + minutes(1));
  session("local-last-minute", DateTime::local(2026, 3, 5, 23, 59), DateTime::local(2026, 3, 6, 0, 10));
  session("utc-dated-today-late", DateTime::utc(2026, 3, 5, 23, 30), DateTime::utc(2026, 3, 5, 23, 40));
  session("utc-dated-today-early", DateTime::utc(2026, 3, 5, 0, 5), DateTime::utc(2026, 3, 5, 0, 10));
  session("utc-dated-yesterday", DateTime::utc(2026, 3, 4, 23, 30), DateTime::utc(2026, 3, 4, 23, 40));
  session("local-next-day", DateTime::local(2026, 3, 6), DateTime::local(2026, 3, 6, 0, 5));
  session("local-day-before", DateTime::local(2026, 3, 4, 23, 59), day);

  const std::vector<AppSession> read = store.get<AppSession>({}, std::nullopt, sessionsDatedOn(day).within);
  const DateTime noon = day + hours(12);
  const std::vector<AppSession> fromAll = data_providers::sessionsOfToday(store.get<AppSession>(), noon);
  EXPECT_EQ(ids(data_providers::sessionsOfToday(read, noon)), ids(fromAll));
  EXPECT_EQ(read.size(), fromAll.size()) << "nothing read that the day drops";
  EXPECT_EQ(fromAll.size(), 4u);
  // Across the change to summer time the day is 23 hours long.
  const DateTime spring = DateTime::local(2026, 3, 29);
  session("spring-last-minute", DateTime::local(2026, 3, 29, 23, 59), DateTime::local(2026, 3, 30));
  session("spring-utc", DateTime::utc(2026, 3, 29, 23, 0), DateTime::utc(2026, 3, 29, 23, 5));
  const std::vector<AppSession> springRead = store.get<AppSession>({}, std::nullopt, sessionsDatedOn(spring).within);
  const DateTime springNoon = spring + hours(12);
  EXPECT_EQ(ids(data_providers::sessionsOfToday(springRead, springNoon)),
            ids(data_providers::sessionsOfToday(store.get<AppSession>(), springNoon)));
}

}  // namespace
}  // namespace tovra

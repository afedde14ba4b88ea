// The summed read of category blocks against the row-by-row read of the same window, grouped by local
// day, hour, user and category: the nights where the clock changes, midnights and the window's own
// edges are where a sum would gain or lose a block.
#include "app/store/category_hour_sums.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/store/migration.h"
#include "app/store/records_migrations.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::Category;
using models::HourlyCategoryAggregate;
using std::chrono::minutes;

// Local hour ("2026-10-25T02"), user, category id: seconds, switches, earliest block start.
using Grouped = std::map<std::tuple<std::string, std::string, std::int64_t>, std::tuple<std::int64_t, std::int64_t, std::int64_t>>;

Grouped grouped(const std::vector<HourlyCategoryAggregate>& rows) {
  Grouped out;
  for (const auto& row : rows) {
    const std::string hour = row.hour.toLocal().toIso8601String().substr(0, 13);
    const std::int64_t category = row.category && row.category->id ? *row.category->id : -1;
    auto [it, added] = out.try_emplace({hour, row.userId.value_or(""), category}, 0, 0, row.hour.microsecondsSinceEpoch());
    auto& [seconds, switches, first] = it->second;
    seconds += row.durationSeconds;
    switches += row.switchCount;
    first = std::min(first, row.hour.microsecondsSinceEpoch());
  }
  return out;
}

class CategoryHourSumsTest : public ::testing::Test {
 protected:
  CategoryHourSumsTest() : connection(sqlite::Connection::open(":memory:")), store(connection) {
    applyMigrations(connection, recordsMigrations());
    coding = std::make_shared<const Category>(store.upsert(Category{.id = 1, .displayName = "Coding"}));
    email = std::make_shared<const Category>(store.upsert(Category{.id = 2, .displayName = "Email"}));
  }

  void block(DateTime hour, std::int64_t seconds, std::shared_ptr<const Category> category, std::string user = "u1",
             std::int64_t switches = 0) {
    store.upsert(HourlyCategoryAggregate{.id = "row" + std::to_string(++_rows), .userId = std::move(user),
                                         .category = std::move(category), .hour = hour, .durationSeconds = seconds,
                                         .switchCount = switches});
  }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
  sqlite::Connection connection;
  LocalRecordStore store;
  std::shared_ptr<const Category> coding;
  std::shared_ptr<const Category> email;

 private:
  int _rows = 0;
};

TEST_F(CategoryHourSumsTest, SumsEqualTheRowByRowReadOverClockChangesMidnightsAndWindowEdges) {
  // 25 Oct 2026: 02:00-03:00 comes twice (UTC 00:00-01:00 summer time, 01:00-02:00 winter time).
  for (int quarter = 0; quarter < 8; ++quarter)
    block(DateTime::utc(2026, 10, 25, 0, quarter * 15), 100 + quarter, quarter % 3 ? coding : email, "u1", quarter);
  // 29 Mar 2026: 02:00-03:00 never comes (UTC 00:45 is 01:45, UTC 01:00 is 03:00).
  block(DateTime::utc(2026, 3, 29, 0, 45), 60, coding);
  block(DateTime::utc(2026, 3, 29, 1, 0), 70, coding);
  // Midnights and hour edges, a second user, a row without a category and one kept in local form.
  block(DateTime::local(2026, 10, 24, 23, 45).toUtc(), 11, coding);
  block(DateTime::local(2026, 10, 25, 0, 0).toUtc(), 12, coding);
  block(DateTime::local(2026, 10, 25, 0, 0).toUtc(), 13, coding, "u2");
  block(DateTime::local(2026, 10, 25, 0, 45).toUtc(), 14, nullptr);
  block(DateTime::local(2026, 10, 25, 0, 30), 15, coding);
  block(DateTime::local(2026, 10, 26, 0, 0).toUtc(), 16, email);

  struct Case {
    const char* name;
    std::optional<DateTime> from;
    std::optional<DateTime> to;
  };
  const Case cases[] = {
      {"everything", std::nullopt, std::nullopt},
      {"the 25-hour day", DateTime::local(2026, 10, 25), DateTime::local(2026, 10, 26)},
      {"from inside the repeated hour", DateTime::utc(2026, 10, 25, 0, 30), DateTime::utc(2026, 10, 25, 1, 45)},
      {"the short day", DateTime::local(2026, 3, 29), DateTime::local(2026, 3, 30)},
      {"a window ending on a block", DateTime::local(2026, 10, 24), DateTime::local(2026, 10, 25, 0, 45)},
  };
  for (const Case& c : cases) {
    const TimeCondition window{.field = "hour", .from = c.from, .to = c.to};
    const auto rows = store.get<HourlyCategoryAggregate>({}, std::nullopt, {window});
    const auto sums = sumCategoryHours(store, window);
    EXPECT_FALSE(rows.empty()) << c.name;
    EXPECT_EQ(grouped(sums), grouped(rows)) << c.name;
    // One sum per local hour, user and category.
    EXPECT_EQ(sums.size(), grouped(rows).size()) << c.name;
  }
}

TEST_F(CategoryHourSumsTest, AnUnreadableRowIsLeftOutWithOneWarningAndAMissingCategoryReadsAsNone) {
  block(DateTime::utc(2026, 5, 4, 8, 0), 300, coding);
  // Written by hand: a duration that is not an integer, and a category whose row is gone.
  connection.execute("INSERT INTO HourlyCategoryAggregate (_cask_id, id, user_id, hour, duration_seconds) VALUES (?, ?, ?, ?, ?)",
                     {std::int64_t{7001}, std::string("bad"), std::string("u1"), std::string("2026-05-04T08:15:00.000Z"),
                      std::string("lots")});
  connection.execute("INSERT INTO HourlyCategoryAggregate (id, user_id, hour, duration_seconds, category_Category_cask_id) "
                     "VALUES (?, ?, ?, ?, NULL)",
                     {std::string("orphan"), std::string("u1"), std::string("2026-05-04T08:30:00.000Z"), std::int64_t{40}});
  connection.execute("PRAGMA foreign_keys=OFF");
  connection.execute("UPDATE HourlyCategoryAggregate SET category_Category_cask_id = 999 WHERE id = 'orphan'");
  const TimeCondition window{.field = "hour", .from = DateTime::utc(2026, 5, 4), .to = DateTime::utc(2026, 5, 5)};

  testing::LogCapture log;
  const auto first = sumCategoryHours(store, window);
  const auto second = sumCategoryHours(store, window);
  EXPECT_EQ(log.matching("Skipped an unreadable HourlyCategoryAggregate row").size(), 1u);
  EXPECT_EQ(grouped(first), grouped(store.get<HourlyCategoryAggregate>({}, std::nullopt, {window})));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(grouped(second), grouped(first));
}

}  // namespace
}  // namespace tovra

// Block aggregation over a real records database: rows, ids, switches, the reduction rule, the synced
// set, the per-day lock, and uploads of ended blocks against the development backend.
#include "app/services/aggregation/aggregation_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/core/async/when_all.h"
#include "app/core/ids/uuid.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/daily_summary.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/hourly_project_aggregate.h"
#include "app/models/project.h"
#include "app/models/user_category_setting.h"
#include "app/store/records_database.h"
#include "tests/store/app_repository_fixture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;
using models::HourlyAppAggregate;
using models::HourlyCategoryAggregate;
using models::HourlyProjectAggregate;
using models::Project;
using models::UserCategorySetting;
using std::chrono::minutes;
using std::chrono::seconds;
using testing::LogCapture;
using testing::onDatabase;
using testing::settle;
using Strings = std::vector<std::string>;

const std::string kUser = "user-1";

// Category ids seeded by the fixture, with their functional groups.
constexpr std::int64_t kCoding = 1;  // focus: Deep Work
constexpr std::int64_t kEmail = 2;   // work: Operations
constexpr std::int64_t kSocial = 3;  // Personal
constexpr std::int64_t kMisc = Category::kMiscellaneousId;

std::string categoryId(const std::string& name, std::int64_t id) {
  return Uuid::v5(Uuid::namespaceUrl, "tovra:hourly_category_aggregate:" + name + ":" + std::to_string(id));
}

class AggregationTest : public testing::RepositoryTest {
 protected:
  AggregationTest() {
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
    setNow(DateTime::local(2026, 3, 5, 17, 58));
  }

  void setNow(DateTime now) { clock.setNowMicros(now.microsecondsSinceEpoch()); }

  // Configures the repository, seeds the categories and starts logging writes to the aggregate tables.
  void start(bool withCategories = true) {
    configure();
    if (withCategories) {
      for (Category category : {Category{.id = kCoding, .displayName = "Coding", .colorHex = "#111111", .isFocusCategory = true},
                                Category{.id = kEmail, .displayName = "Email", .colorHex = "#222222", .isWorkCategory = true},
                                Category{.id = kSocial, .displayName = "Social", .colorHex = "#333333"},
                                Category{.id = kMisc, .displayName = "Miscellaneous", .colorHex = "#8395a7"}}) {
        const std::int64_t id = *category.id;
        categories[id] = std::make_shared<const Category>(runUntilComplete(repository().localDatabase().upsert(category)));
      }
    }
    auto install = [](sqlite::Connection& c) {
      c.execute("CREATE TEMP TABLE aggregate_writes (tbl TEXT, op TEXT)");
      for (const char* table : {"HourlyCategoryAggregate", "HourlyAppAggregate", "HourlyProjectAggregate"}) {
        for (const char* op : {"INSERT", "UPDATE", "DELETE"}) {
          c.execute(std::string("CREATE TEMP TRIGGER log_") + table + "_" + op + " AFTER " + op + " ON main." + table +
                    " BEGIN INSERT INTO aggregate_writes VALUES ('" + table + "', '" + op + "'); END");
        }
      }
    };
    runUntilComplete(onDatabase(repository().localDatabase().database(), std::move(install)));
  }

  // "table op" for every write to an aggregate table since the last call.
  Strings takeWrites() {
    auto read = [](sqlite::Connection& c) {
      Strings writes;
      for (const auto& row : c.query("SELECT tbl, op FROM aggregate_writes ORDER BY rowid"))
        writes.push_back(*row.getText("tbl") + " " + *row.getText("op"));
      c.execute("DELETE FROM aggregate_writes");
      return writes;
    };
    return runUntilComplete(onDatabase(repository().localDatabase().database(), std::move(read)));
  }

  AppSession session(std::string app, std::optional<std::int64_t> category, DateTime start, std::chrono::seconds length,
                     std::optional<std::string> title = std::nullopt, std::shared_ptr<const Project> project = nullptr) {
    AppSession s{.id = Uuid::v4(),
                 .userId = kUser,
                 .appName = std::move(app),
                 .windowTitle = std::move(title),
                 .category = category ? categories.at(*category) : nullptr,
                 .project = std::move(project),
                 .startTime = start,
                 .endTime = start + length,
                 .durationSeconds = length.count()};
    return s;
  }

  AppSession store(AppSession s) { return runUntilComplete(repository().upsert(std::move(s))); }
  void erase(const AppSession& s) { runUntilComplete(repository().remove(s)); }

  void rebuild(DateTime day, std::vector<AppSession> removed = {}, std::string user = kUser) {
    runUntilComplete(aggregation.rebuildDay(repository(), *preferences, user, day, std::move(removed)));
  }

  template <class R>
  std::vector<R> rows() {
    return runUntilComplete(repository().localDatabase().get<R>());
  }

  // "block/category" -> seconds (and switches) of the stored category rows.
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> categoryRows() {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& row : rows<HourlyCategoryAggregate>())
      out[row.hour.toIso8601String() + "/" + std::to_string(row.categoryId.value_or(-1))] = {row.durationSeconds, row.switchCount};
    return out;
  }
  // "block/app/domain/category" -> seconds of the stored app rows.
  std::map<std::string, std::int64_t> appRows() {
    std::map<std::string, std::int64_t> out;
    for (const auto& row : rows<HourlyAppAggregate>())
      out[row.hour.toIso8601String() + "/" + row.appName + "/" + row.urlDomain.value_or("") + "/" +
          std::to_string(row.categoryId.value_or(-1))] = row.durationSeconds;
    return out;
  }

  Strings synced() { return preferences->getStringList(AggregationService::kSyncedHoursKey).value_or(Strings{}); }
  bool isSynced(const std::string& key) {
    Strings all = synced();
    return std::find(all.begin(), all.end(), key) != all.end();
  }

  testing::ScopedTimeZone tz{"Europe/Berlin"};
  AggregationService aggregation;
  std::map<std::int64_t, std::shared_ptr<const Category>> categories;
};

using Seconds = std::pair<std::int64_t, std::int64_t>;  // seconds, switches

TEST_F(AggregationTest, ASessionAcrossThreeBlocksGivesRowsNamedInUtcWithNameBasedIds) {
  start();
  auto project = std::make_shared<const Project>(runUntilComplete(repository().localDatabase().upsert(
      Project{.id = "p-1", .userId = kUser, .displayName = "Launch", .colorHex = "#123456"})));
  store(session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 10, 30), seconds(1770), "main.cc", project));
  // A project that is not stored locally counts nowhere.
  auto ghost = std::make_shared<const Project>(Project{.id = "p-ghost", .userId = kUser, .displayName = "Gone"});
  AppSession stray = store(session("Code", kCoding, DateTime::local(2026, 3, 5, 10, 0), seconds(60)));
  stray.projectId = "p-ghost";
  store(stray);

  rebuild(DateTime::local(2026, 3, 5, 12, 0));

  EXPECT_EQ(categoryRows(), (std::map<std::string, Seconds>{{"2026-03-05T08:00:00.000Z/1", {270, 0}},
                                                            {"2026-03-05T08:15:00.000Z/1", {900, 0}},
                                                            {"2026-03-05T08:30:00.000Z/1", {600, 0}},
                                                            {"2026-03-05T09:00:00.000Z/1", {60, 0}}}));
  EXPECT_EQ(appRows(), (std::map<std::string, std::int64_t>{{"2026-03-05T08:00:00.000Z/Code//1", 270},
                                                            {"2026-03-05T08:15:00.000Z/Code//1", 900},
                                                            {"2026-03-05T08:30:00.000Z/Code//1", 600},
                                                            {"2026-03-05T09:00:00.000Z/Code//1", 60}}));
  std::vector<HourlyProjectAggregate> projectRows = rows<HourlyProjectAggregate>();
  ASSERT_EQ(projectRows.size(), 3u);
  EXPECT_EQ(projectRows[0].projectId, "p-1");
  EXPECT_EQ(projectRows[0].userId, kUser);
  EXPECT_EQ(projectRows[1].durationSeconds, 900);

  // Every device derives the same ids from user, block and key.
  std::map<std::string, std::string> ids;
  for (const auto& row : rows<HourlyCategoryAggregate>()) ids[row.hour.toIso8601String()] = *row.id;
  EXPECT_EQ(ids["2026-03-05T08:15:00.000Z"], categoryId("user-1:2026-03-05T08:15:00.000Z", kCoding));
  EXPECT_EQ(rows<HourlyAppAggregate>()[0].id,
            Uuid::v5(Uuid::namespaceUrl, "tovra:hourly_app_aggregate:user-1:2026-03-05T08:00:00.000Z:Code||1"));
  EXPECT_EQ(projectRows[0].id,
            Uuid::v5(Uuid::namespaceUrl, "tovra:hourly_project_aggregate:user-1:2026-03-05T08:00:00.000Z:p-1"));
}

TEST_F(AggregationTest, ASessionFrom2350BelongsToItsStartDayAndBringsTheNextBlockIntoTheComparison) {
  start();
  store(session("Code", kCoding, DateTime::local(2026, 3, 5, 23, 50), minutes(20)));
  setNow(DateTime::local(2026, 3, 6, 9, 0));
  // Another device already uploaded more time in the 00:00 block under the same key; locally less is known.
  runUntilComplete(repository().localDatabase().upsert(HourlyCategoryAggregate{
      .id = categoryId("user-1:2026-03-05T23:00:00.000Z", kCoding),
      .userId = kUser,
      .category = categories[kCoding],
      .hour = DateTime::utc(2026, 3, 5, 23, 0),
      .durationSeconds = 900,
  }));

  rebuild(DateTime::local(2026, 3, 5, 8, 0));

  // 600 s in the 23:45 block; the stored 900 s of the 00:00 block are not lowered to 600.
  EXPECT_EQ(categoryRows(), (std::map<std::string, Seconds>{{"2026-03-05T22:45:00.000Z/1", {600, 0}},
                                                            {"2026-03-05T23:00:00.000Z/1", {900, 0}}}));
  EXPECT_EQ(appRows(), (std::map<std::string, std::int64_t>{{"2026-03-05T22:45:00.000Z/Code//1", 600},
                                                            {"2026-03-05T23:00:00.000Z/Code//1", 600}}));

  // The next day's rebuild counts the session's minutes after midnight once, as the day's did: nothing to write.
  takeWrites();
  rebuild(DateTime::local(2026, 3, 6, 8, 0));
  EXPECT_EQ(takeWrites(), Strings{});
}

// Sessions from the evening before reach the day's blocks: one with its end stored, one still running
// (no end, its duration so far), and one of another user that must not count.
TEST_F(AggregationTest, SessionsFromTheEveningBeforeCountInTheDaysFirstBlockWithOrWithoutAnEnd) {
  start();
  store(session("Code", kCoding, DateTime::local(2026, 3, 4, 23, 50), minutes(20)));
  AppSession running = session("Mail", kEmail, DateTime::local(2026, 3, 4, 23, 55), minutes(15));
  running.endTime.reset();
  store(running);
  AppSession foreign = session("Chat", kSocial, DateTime::local(2026, 3, 4, 23, 40), minutes(30));
  foreign.userId = "someone-else";
  store(foreign);
  setNow(DateTime::local(2026, 3, 5, 0, 10));

  rebuild(DateTime::local(2026, 3, 5, 0, 5));

  EXPECT_EQ(appRows(), (std::map<std::string, std::int64_t>{{"2026-03-04T23:00:00.000Z/Code//" + std::to_string(kCoding), 600},
                                                            {"2026-03-04T23:00:00.000Z/Mail//" + std::to_string(kEmail), 600}}));
}

TEST_F(AggregationTest, ASecondRebuildOfAnUnchangedDayWritesNothing) {
  start();
  store(session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 0), minutes(10)));
  store(session("Firefox", kSocial, DateTime::local(2026, 3, 5, 9, 10), minutes(10), "news.example.org - Firefox"));
  AppSession running = store(session("Mail", kEmail, DateTime::local(2026, 3, 5, 17, 50), minutes(5)));

  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  EXPECT_FALSE(takeWrites().empty());
  // Ended blocks were handed to the upsert and remembered; the running block (17:45) was not.
  EXPECT_TRUE(isSynced("user-1|2026-03-05T08:00:00.000Z|1"));
  EXPECT_TRUE(isSynced("app|2026-03-05T08:15:00.000Z|user-1|Firefox|news.example.org|3"));
  EXPECT_FALSE(isSynced("user-1|2026-03-05T16:45:00.000Z|2"));
  EXPECT_EQ(categoryRows().at("2026-03-05T16:45:00.000Z/2"), Seconds(300, 1));
  const Strings syncedAfterFirst = synced();

  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  EXPECT_EQ(takeWrites(), Strings{});
  EXPECT_EQ(synced(), syncedAfterFirst);

  // The running session grows: only its block's rows are rewritten, locally.
  running.endTime = DateTime::local(2026, 3, 5, 17, 57);
  running.durationSeconds = 420;
  store(running);
  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  EXPECT_EQ(takeWrites(), (Strings{"HourlyCategoryAggregate UPDATE", "HourlyAppAggregate UPDATE"}));
  EXPECT_EQ(categoryRows().at("2026-03-05T16:45:00.000Z/2"), Seconds(420, 1));
  EXPECT_EQ(synced(), syncedAfterFirst);

  // Once the block has ended, the next rebuild hands its unchanged rows to the upsert, once.
  setNow(DateTime::local(2026, 3, 5, 18, 1));
  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  EXPECT_EQ(takeWrites(), (Strings{"HourlyCategoryAggregate UPDATE", "HourlyAppAggregate UPDATE"}));
  EXPECT_TRUE(isSynced("user-1|2026-03-05T16:45:00.000Z|2"));
  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  EXPECT_EQ(takeWrites(), Strings{});
}

TEST_F(AggregationTest, SwitchesAreCountedWhenTheFunctionalGroupChanges) {
  start();
  store(session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 0), minutes(5)));     // Deep Work, first: none
  store(session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 5), minutes(5)));     // Deep Work
  store(session("Mail", kEmail, DateTime::local(2026, 3, 5, 9, 20), minutes(5)));     // Operations: 1
  store(session("Chat", kSocial, DateTime::local(2026, 3, 5, 11, 30), minutes(5)));   // Personal, 2 h later: 1
  store(session("Unknown", std::nullopt, DateTime::local(2026, 3, 5, 11, 40), minutes(5)));  // default category
  store(session("Blip", kEmail, DateTime::local(2026, 3, 5, 11, 50), seconds(0)));    // too short: ignored

  rebuild(DateTime::local(2026, 3, 5, 12, 0));

  EXPECT_EQ(categoryRows(), (std::map<std::string, Seconds>{{"2026-03-05T08:00:00.000Z/1", {600, 0}},
                                                            {"2026-03-05T08:15:00.000Z/2", {300, 1}},
                                                            {"2026-03-05T10:30:00.000Z/3", {300, 1}},
                                                            {"2026-03-05T10:30:00.000Z/9", {300, 1}}}));
}

TEST_F(AggregationTest, TheUsersCategorySettingsDecideTheGroup) {
  start();
  // The user counts e-mail as focus work; another user's setting changes nothing.
  runUntilComplete(repository().localDatabase().upsert(
      UserCategorySetting{.id = "s-1", .userId = kUser, .categoryId = kEmail, .isFocusCategory = true}));
  runUntilComplete(repository().localDatabase().upsert(
      UserCategorySetting{.id = "s-2", .userId = "someone-else", .categoryId = kCoding, .isFocusCategory = false}));
  store(session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 0), minutes(5)));
  store(session("Mail", kEmail, DateTime::local(2026, 3, 5, 9, 5), minutes(5)));

  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  EXPECT_EQ(categoryRows(), (std::map<std::string, Seconds>{{"2026-03-05T08:00:00.000Z/1", {300, 0}},
                                                            {"2026-03-05T08:00:00.000Z/2", {300, 0}}}));
}

TEST_F(AggregationTest, WithoutAnyStoredCategoryASessionWithoutCategoryIsIgnored) {
  start(/*withCategories=*/false);
  store(session("Unknown", std::nullopt, DateTime::local(2026, 3, 5, 9, 0), minutes(5)));
  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  EXPECT_TRUE(rows<HourlyCategoryAggregate>().empty());
  EXPECT_TRUE(rows<HourlyAppAggregate>().empty());
}

// One ended block (09:00 local, 08:00Z) with stored rows, the sessions the store now holds, and the
// sessions the caller names as just deleted.
struct Slice {
  std::string app;
  std::int64_t category;
  std::int64_t seconds;
};
struct ReductionCase {
  const char* name;
  std::vector<Slice> stored;
  std::vector<Slice> sessions;
  std::vector<Slice> removed;
  std::map<std::string, std::int64_t> expectedApps;        // "app/category"
  std::map<std::int64_t, std::int64_t> expectedCategories;  // category -> seconds
};

void PrintTo(const ReductionCase& c, std::ostream* out) { *out << c.name; }

class ReductionTest : public AggregationTest, public ::testing::WithParamInterface<ReductionCase> {};

TEST_P(ReductionTest, StoredRowsGoDownOnlyWhenCanReduceAllows) {
  const ReductionCase& c = GetParam();
  start();
  const DateTime block = DateTime::utc(2026, 3, 5, 8, 0);
  std::map<std::int64_t, std::int64_t> storedByCategory;
  for (const Slice& s : c.stored) {
    storedByCategory[s.category] += s.seconds;
    runUntilComplete(repository().localDatabase().upsert(HourlyAppAggregate{
        .id = Uuid::v5(Uuid::namespaceUrl, "tovra:hourly_app_aggregate:user-1:2026-03-05T08:00:00.000Z:" + s.app + "||" +
                                               std::to_string(s.category)),
        .userId = kUser,
        .appName = s.app,
        .category = categories.at(s.category),
        .hour = block,
        .durationSeconds = s.seconds}));
  }
  for (const auto& [category, total] : storedByCategory) {
    runUntilComplete(repository().localDatabase().upsert(HourlyCategoryAggregate{
        .id = categoryId("user-1:2026-03-05T08:00:00.000Z", category),
        .userId = kUser,
        .category = categories.at(category),
        .hour = block,
        .durationSeconds = total}));
  }
  DateTime cursor = DateTime::local(2026, 3, 5, 9, 0);
  for (const Slice& s : c.sessions) {
    store(session(s.app, s.category, cursor, seconds(s.seconds)));
    cursor += seconds(s.seconds);
  }
  std::vector<AppSession> removed;
  for (const Slice& s : c.removed) {
    removed.push_back(session(s.app, s.category, cursor, seconds(s.seconds)));
    cursor += seconds(s.seconds);
  }

  rebuild(DateTime::local(2026, 3, 5, 12, 0), removed);

  std::map<std::string, std::int64_t> apps;
  for (const auto& row : rows<HourlyAppAggregate>()) apps[row.appName + "/" + std::to_string(*row.categoryId)] = row.durationSeconds;
  std::map<std::int64_t, std::int64_t> byCategory;
  for (const auto& row : rows<HourlyCategoryAggregate>()) byCategory[*row.categoryId] = row.durationSeconds;
  EXPECT_EQ(apps, c.expectedApps) << c.name;
  EXPECT_EQ(byCategory, c.expectedCategories) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReductionTest,
    ::testing::Values(
        ReductionCase{"fewer local sessions than the stored rows account for: the larger rows stay",
                      {{"Code", kCoding, 600}, {"Mail", kEmail, 300}},
                      {{"Code", kCoding, 400}},
                      {},
                      {{"Code/1", 600}, {"Mail/2", 300}},
                      {{kCoding, 600}, {kEmail, 300}}},
        ReductionCase{"a session re-classified within the block moves its row",
                      {{"Code", kCoding, 600}},
                      {{"Code", kEmail, 600}},
                      {},
                      {{"Code/2", 600}},
                      {{kEmail, 600}}},
        ReductionCase{"more local time raises rows and drops keys no session has",
                      {{"Code", kCoding, 300}, {"Mail", kEmail, 300}},
                      {{"Code", kCoding, 700}},
                      {},
                      {{"Code/1", 700}},
                      {{kCoding, 700}}},
        ReductionCase{"a named deletion with complete data lowers its category and drops its app row",
                      {{"Code", kCoding, 600}, {"Chat", kCoding, 300}},
                      {{"Code", kCoding, 600}},
                      {{"Chat", kCoding, 300}},
                      {{"Code/1", 600}},
                      {{kCoding, 600}}},
        ReductionCase{"the same deletion without naming it keeps everything",
                      {{"Code", kCoding, 600}, {"Chat", kCoding, 300}},
                      {{"Code", kCoding, 600}},
                      {},
                      {{"Code/1", 600}, {"Chat/1", 300}},
                      {{kCoding, 900}}},
        ReductionCase{"a named deletion drops its own app row even when other time is missing",
                      {{"Code", kCoding, 600}, {"Chat", kSocial, 300}},
                      {{"Code", kCoding, 200}},
                      {{"Chat", kSocial, 300}},
                      {{"Code/1", 600}},
                      {{kCoding, 600}, {kSocial, 300}}}),
    [](const ::testing::TestParamInfo<ReductionCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(AggregationTest, ApplicationNamesHoldingABarKeepTheirOwnRows) {
  start();
  store(session("Tool|x", kCoding, DateTime::local(2026, 3, 5, 9, 0), seconds(300)));
  AppSession bare = store(session("Tool", kCoding, DateTime::local(2026, 3, 5, 9, 5), seconds(300)));
  AppSession browser =
      store(session("Firefox | Work", kSocial, DateTime::local(2026, 3, 5, 9, 10), seconds(300), "github.com - Firefox"));

  LogCapture log;
  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  EXPECT_FALSE(log.has("Error in AggregationService.rebuildDay"));
  EXPECT_EQ(appRows(), (std::map<std::string, std::int64_t>{{"2026-03-05T08:00:00.000Z/Tool|x//1", 300},
                                                            {"2026-03-05T08:00:00.000Z/Tool//1", 300},
                                                            {"2026-03-05T08:00:00.000Z/Firefox | Work/github.com/3", 300}}));
  std::map<std::string, std::string> ids;
  for (const auto& row : rows<HourlyAppAggregate>()) ids[row.appName] = *row.id;
  EXPECT_EQ(ids["Tool|x"], Uuid::v5(Uuid::namespaceUrl, "tovra:hourly_app_aggregate:user-1:2026-03-05T08:00:00.000Z:Tool|x||1"));
  EXPECT_TRUE(isSynced("app|2026-03-05T08:00:00.000Z|user-1|Tool|x||1"));
  EXPECT_TRUE(isSynced("app|2026-03-05T08:00:00.000Z|user-1|Firefox | Work|github.com|3"));

  takeWrites();
  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  EXPECT_EQ(takeWrites(), Strings{});

  // Deleting the browser session removes exactly its row.
  erase(browser);
  rebuild(DateTime::local(2026, 3, 5, 12, 0), {browser});
  EXPECT_EQ(appRows(), (std::map<std::string, std::int64_t>{{"2026-03-05T08:00:00.000Z/Tool|x//1", 300},
                                                            {"2026-03-05T08:00:00.000Z/Tool//1", 300}}));
  EXPECT_EQ(categoryRows(), (std::map<std::string, Seconds>{{"2026-03-05T08:00:00.000Z/1", {600, 0}}}));
  EXPECT_FALSE(log.has("Error in AggregationService.rebuildDay"));
  (void)bare;
}

TEST_F(AggregationTest, OldAndMalformedSyncedEntriesArePrunedAtTheFirstRebuild) {
  // Now: 2026-03-05 16:58 UTC, so the cut-off is 2026-02-23 16:58 UTC.
  preferences->setStringList(AggregationService::kSyncedHoursKey,
                             {"user-1|2026-03-03T08:00:00.000Z|1",
                              "user-1|2026-02-20T08:00:00.000Z|1",
                              "user-1|yesterday|1",
                              "garbage",
                              "app|2026-03-04T08:00:00.000Z|user-1|Tool|x||1",
                              "user-1|2026-03-03T08:00:00.000Z|1",
                              "user-1|2026-02-23T16:45:00.000Z|1",
                              "user-1|2026-02-23T17:00:00.000Z|project:p-1"});
  start();
  rebuild(DateTime::local(2026, 3, 1, 12, 0));  // a day without sessions
  EXPECT_EQ(synced(), (Strings{"user-1|2026-03-03T08:00:00.000Z|1", "app|2026-03-04T08:00:00.000Z|user-1|Tool|x||1",
                               "user-1|2026-02-23T17:00:00.000Z|project:p-1"}));
}

TEST_F(AggregationTest, ADayOlderThanTenDaysIsHandedToTheUpsertAgainOncePerProcess) {
  start();
  store(session("Code", kCoding, DateTime::local(2026, 2, 20, 9, 0), minutes(10)));
  rebuild(DateTime::local(2026, 2, 20, 12, 0));
  EXPECT_EQ(takeWrites(), (Strings{"HourlyCategoryAggregate INSERT", "HourlyAppAggregate INSERT"}));
  EXPECT_TRUE(isSynced("user-1|2026-02-20T08:00:00.000Z|1"));
  rebuild(DateTime::local(2026, 2, 20, 12, 0));
  EXPECT_EQ(takeWrites(), Strings{});

  // The next process prunes the keys at its first rebuild, and records them again.
  aggregation = AggregationService();
  rebuild(DateTime::local(2026, 2, 20, 12, 0));
  EXPECT_EQ(takeWrites(), (Strings{"HourlyCategoryAggregate UPDATE", "HourlyAppAggregate UPDATE"}));
  EXPECT_TRUE(isSynced("user-1|2026-02-20T08:00:00.000Z|1"));
  rebuild(DateTime::local(2026, 2, 20, 12, 0));
  EXPECT_EQ(takeWrites(), Strings{});
}

TEST_F(AggregationTest, ASecondRebuildOfTheSameDayWhileOneRunsIsSkipped) {
  start();
  store(session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 0), minutes(10)));
  LogCapture log;
  std::vector<Task<void>> rebuilds;
  rebuilds.push_back(aggregation.rebuildDay(repository(), *preferences, kUser, DateTime::local(2026, 3, 5, 9, 0)));
  rebuilds.push_back(aggregation.rebuildDay(repository(), *preferences, kUser, DateTime::local(2026, 3, 5, 20, 0)));
  rebuilds.push_back(aggregation.rebuildDay(repository(), *preferences, kUser, DateTime::local(2026, 3, 4, 9, 0)));
  rebuilds.push_back(aggregation.rebuildDay(repository(), *preferences, "user-2", DateTime::local(2026, 3, 5, 9, 0)));
  runUntilComplete(whenAll(std::move(rebuilds)));

  const auto count = [&](const std::string& text) {
    return std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& line) { return line == text; });
  };
  EXPECT_EQ(count("[AggregationService] Already rebuilding stats for 2026-03-05 00:00:00.000. Skipping duplicate request."), 1);
  EXPECT_EQ(count("[AggregationService] Aggregating stats for day: 2026-03-05 00:00:00.000 for user: user-1"), 1);
  EXPECT_EQ(count("[AggregationService] Aggregating stats for day: 2026-03-04 00:00:00.000 for user: user-1"), 1);
  EXPECT_EQ(count("[AggregationService] Aggregating stats for day: 2026-03-05 00:00:00.000 for user: user-2"), 1);
  EXPECT_EQ(count("[AggregationService] Completed generating hourly aggregates for user: user-1 on 2026-03-05 "
                  "00:00:00.000. Daily summaries are handled on the server."),
            1);

  // The lock is released: the next rebuild of the day runs.
  rebuild(DateTime::local(2026, 3, 5, 9, 0));
  EXPECT_EQ(count("[AggregationService] Aggregating stats for day: 2026-03-05 00:00:00.000 for user: user-1"), 2);
}

TEST_F(AggregationTest, RebuildsCarryingADeletionWaitTheirTurnAndEachRuns) {
  start();
  store(session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 0), seconds(600)));
  AppSession chat = store(session("Chat", kCoding, DateTime::local(2026, 3, 5, 9, 10), seconds(300)));
  AppSession mail = store(session("Mail", kEmail, DateTime::local(2026, 3, 5, 9, 30), seconds(120)));
  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  ASSERT_EQ(appRows().size(), 3u);
  erase(chat);
  erase(mail);

  LogCapture log;
  std::vector<Task<void>> rebuilds;
  rebuilds.push_back(aggregation.rebuildDay(repository(), *preferences, kUser, DateTime::local(2026, 3, 5, 9, 0)));
  rebuilds.push_back(
      aggregation.rebuildDay(repository(), *preferences, kUser, DateTime::local(2026, 3, 5, 9, 0), {chat}));
  rebuilds.push_back(
      aggregation.rebuildDay(repository(), *preferences, kUser, DateTime::local(2026, 3, 5, 9, 0), {mail}));
  runUntilComplete(whenAll(std::move(rebuilds)));

  // Three whole rebuilds, one after the other: none skipped, none started while another ran.
  Strings order;
  for (const std::string& line : log.lines) {
    if (line.find("Aggregating stats for day") != std::string::npos) order.push_back("start");
    if (line.find("Completed generating hourly aggregates") != std::string::npos) order.push_back("end");
  }
  EXPECT_EQ(order, (Strings{"start", "end", "start", "end", "start", "end"}));
  EXPECT_FALSE(log.has("Skipping duplicate request"));
  // Each deletion was reflected: the rows the deleted sessions fed are gone.
  EXPECT_EQ(appRows(), (std::map<std::string, std::int64_t>{{"2026-03-05T08:00:00.000Z/Code//1", 600}}));
  EXPECT_EQ(categoryRows(), (std::map<std::string, Seconds>{{"2026-03-05T08:00:00.000Z/1", {600, 0}}}));
}

TEST_F(AggregationTest, AFailureIsLoggedAndReleasesTheLock) {
  start();
  store(session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 0), minutes(10)));
  runUntilComplete(repository().localDatabase().close());

  LogCapture log;
  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  rebuild(DateTime::local(2026, 3, 5, 12, 0));
  const auto errors = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
    return line.starts_with("[AggregationService] Error in AggregationService.rebuildDay (database closed)");
  });
  EXPECT_EQ(errors, 2);
  EXPECT_FALSE(log.has("Skipping duplicate request"));
}

TEST_F(AggregationTest, OnTheSpringForwardDayBlocksStayEpochAlignedAndTheDayIsLocal) {
  start();
  setNow(DateTime::local(2026, 3, 30, 12, 0));
  store(session("Code", kCoding, DateTime::local(2026, 3, 29, 1, 50), minutes(20)));   // across 02:00 -> 03:00
  store(session("Mail", kEmail, DateTime::local(2026, 3, 29, 23, 50), minutes(20)));   // into Monday
  store(session("Chat", kSocial, DateTime::local(2026, 3, 28, 23, 55), minutes(10)));  // the day before: lends 00:00-00:05

  LogCapture log;
  rebuild(DateTime::local(2026, 3, 29, 15, 0));

  EXPECT_TRUE(log.has("[AggregationService] Aggregating stats for day: 2026-03-29 00:00:00.000 for user: user-1"));
  EXPECT_EQ(categoryRows(), (std::map<std::string, Seconds>{{"2026-03-28T23:00:00.000Z/3", {300, 0}},
                                                            {"2026-03-29T00:45:00.000Z/1", {600, 0}},
                                                            {"2026-03-29T01:00:00.000Z/1", {600, 0}},
                                                            {"2026-03-29T21:45:00.000Z/2", {600, 1}},
                                                            {"2026-03-29T22:00:00.000Z/2", {600, 0}}}));
}

// Sessions around one midnight, rebuilt in three orders: the day then the next, the next day then the
// day, and as the tracker does it (each session stored, then its start day rebuilt). Every order must
// leave the same rows, and each block's seconds must be the overlap of all the sessions with it.
struct MidnightSession {
  const char* app;
  std::int64_t category;
  int month, day, hour, minute;
  int minutes;
};
struct MidnightCase {
  const char* name;
  int month, day;  // the day before the midnight
  std::vector<MidnightSession> sessions;
};

void PrintTo(const MidnightCase& c, std::ostream* out) { *out << c.name; }

class MidnightTest : public AggregationTest, public ::testing::WithParamInterface<MidnightCase> {
 protected:
  // The stored rows of the blocks from `from` on, ids and switches included.
  struct Snapshot {
    std::map<std::string, std::tuple<std::string, std::int64_t, std::int64_t>> categories;  // "block/category"
    std::map<std::string, std::pair<std::string, std::int64_t>> apps;                        // "block/app/category"
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };
  Snapshot snapshot(const DateTime& from) {
    Snapshot out;
    for (const auto& row : rows<HourlyCategoryAggregate>())
      if (row.hour >= from)
        out.categories[row.hour.toIso8601String() + "/" + std::to_string(*row.categoryId)] = {*row.id, row.durationSeconds,
                                                                                              row.switchCount};
    for (const auto& row : rows<HourlyAppAggregate>())
      if (row.hour >= from)
        out.apps[row.hour.toIso8601String() + "/" + row.appName + "/" + std::to_string(*row.categoryId)] = {*row.id,
                                                                                                          row.durationSeconds};
    return out;
  }

  // Back to an empty store and a fresh process.
  void forgetEverything(const std::vector<AppSession>& sessions) {
    for (const AppSession& s : sessions) erase(s);
    auto wipe = [](sqlite::Connection& c) {
      for (const char* table : {"HourlyCategoryAggregate", "HourlyAppAggregate", "HourlyProjectAggregate"})
        c.execute(std::string("DELETE FROM ") + table);
    };
    runUntilComplete(onDatabase(repository().localDatabase().database(), std::move(wipe)));
    aggregation = AggregationService();
    preferences->remove(AggregationService::kSyncedHoursKey);
  }
};

// Seconds per "block/category" and "block/app/category" from `from` on, counted minute by minute.
std::pair<std::map<std::string, std::int64_t>, std::map<std::string, std::int64_t>> overlapSums(
    const std::vector<AppSession>& sessions, const DateTime& from) {
  std::map<std::string, std::int64_t> categories, apps;
  for (const AppSession& s : sessions) {
    for (DateTime minute = s.startTime; minute < *s.endTime; minute += minutes(1)) {
      const std::int64_t epochSeconds = minute.microsecondsSinceEpoch() / 1'000'000;
      const DateTime block = DateTime::fromMicrosecondsSinceEpoch((epochSeconds - epochSeconds % 900) * 1'000'000, true);
      if (block < from) continue;
      const std::string category = std::to_string(*s.category->id);
      categories[block.toIso8601String() + "/" + category] += 60;
      apps[block.toIso8601String() + "/" + s.appName + "/" + category] += 60;
    }
  }
  return {categories, apps};
}

TEST_P(MidnightTest, BlockRowsAreTheOverlapOfAllSessionsWhicheverDayIsRebuiltLast) {
  const MidnightCase& c = GetParam();
  start();
  const DateTime day = DateTime::local(2026, c.month, c.day);
  const DateTime nextDay = day.addDays(1).startOfLocalDay();
  setNow(nextDay.addDays(1) + std::chrono::hours(12));
  std::vector<AppSession> sessions;
  for (const MidnightSession& m : c.sessions)
    sessions.push_back(session(m.app, m.category, DateTime::local(2026, m.month, m.day, m.hour, m.minute), minutes(m.minutes)));
  const auto [categorySums, appSums] = overlapSums(sessions, day);

  enum class Order { dayFirst, nextDayFirst, asTracked };
  std::optional<Snapshot> first;
  for (Order order : {Order::dayFirst, Order::nextDayFirst, Order::asTracked}) {
    forgetEverything(sessions);
    if (order == Order::asTracked) {
      for (const AppSession& s : sessions) {
        store(s);
        rebuild(s.startTime);
      }
    } else {
      for (const AppSession& s : sessions) store(s);
      rebuild(order == Order::dayFirst ? day : nextDay);
      rebuild(order == Order::dayFirst ? nextDay : day);
    }
    const Snapshot stored = snapshot(day);
    std::map<std::string, std::int64_t> categorySeconds, appSeconds;
    for (const auto& [key, row] : stored.categories) categorySeconds[key] = std::get<1>(row);
    for (const auto& [key, row] : stored.apps) appSeconds[key] = row.second;
    EXPECT_EQ(categorySeconds, categorySums) << c.name << ", order " << static_cast<int>(order);
    EXPECT_EQ(appSeconds, appSums) << c.name << ", order " << static_cast<int>(order);
    if (first)
      EXPECT_TRUE(stored == *first) << c.name << ", order " << static_cast<int>(order) << " left other rows or switches";
    else
      first = stored;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidnightTest,
    ::testing::Values(
        MidnightCase{"one application on both sides of midnight", 3, 5,
                     {{"Code", kCoding, 3, 5, 23, 50, 20}, {"Code", kCoding, 3, 6, 0, 10, 4}}},
        MidnightCase{"several keys and a switch in the first block after midnight", 3, 5,
                     {{"Code", kCoding, 3, 5, 22, 0, 10},
                      {"Code", kCoding, 3, 5, 23, 50, 20},
                      {"Mail", kEmail, 3, 6, 0, 10, 3},
                      {"Chat", kSocial, 3, 6, 0, 13, 5}}},
        MidnightCase{"a session ending on midnight and one starting on it", 3, 5,
                     {{"Code", kCoding, 3, 5, 23, 40, 20}, {"Mail", kEmail, 3, 6, 0, 0, 5}}},
        MidnightCase{"a session several blocks past midnight, overlapped by one of the next day", 3, 5,
                     {{"Code", kCoding, 3, 5, 23, 30, 70}, {"Chat", kSocial, 3, 6, 0, 20, 5}, {"Mail", kEmail, 3, 6, 0, 41, 3}}},
        MidnightCase{"sessions reaching over two midnights in a row", 3, 5,
                     {{"Chat", kSocial, 3, 4, 23, 55, 10}, {"Code", kCoding, 3, 5, 23, 50, 20}, {"Mail", kEmail, 3, 6, 0, 12, 4}}},
        MidnightCase{"the night after the 23-hour spring-forward day", 3, 29,
                     {{"Chat", kSocial, 3, 29, 1, 50, 20}, {"Code", kCoding, 3, 29, 23, 50, 20}, {"Mail", kEmail, 3, 30, 0, 10, 4}}},
        MidnightCase{"the night after the 25-hour fall-back day", 10, 25,
                     {{"Chat", kSocial, 10, 25, 22, 0, 5},
                      {"Code", kCoding, 10, 25, 23, 55, 10},
                      {"Mail", kEmail, 10, 26, 0, 5, 2},
                      {"Code", kCoding, 10, 26, 0, 7, 30}}}),
    [](const ::testing::TestParamInfo<MidnightCase>& info) { return "case" + std::to_string(info.index); });

// Cloud sync against the development backend: ended blocks are uploaded once, running ones never.
TEST_F(AggregationTest, EndedBlocksAreUploadedOnceAndRunningBlocksStayOnTheDevice) {
  start();
  DataPreferences::setCurrent(DataStoragePreference::cloudSync);
  const std::string user = signUp();
  setNow(DateTime::local(2026, 3, 5, 18, 5));
  auto project = std::make_shared<const Project>(runUntilComplete(repository().localDatabase().upsert(
      Project{.id = "p-1", .userId = user, .displayName = "Launch", .colorHex = "#123456"})));
  AppSession ended = session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 0), minutes(10), std::nullopt, project);
  ended.userId = user;
  store(ended);
  AppSession running = session("Mail", kEmail, DateTime::local(2026, 3, 5, 18, 0), minutes(4));
  running.userId = user;
  store(running);
  backend.clearRequests();

  auto posts = [&](const std::string& table) {
    settle();
    return backend.requestsTo("POST", "/rest/v1/" + table).size();
  };
  rebuild(DateTime::local(2026, 3, 5, 12, 0), {}, user);
  EXPECT_EQ(posts("hourly_category_aggregates"), 1u);
  EXPECT_EQ(posts("hourly_app_aggregates"), 1u);
  EXPECT_EQ(posts("hourly_project_aggregates"), 0u);  // projects stay on the device in every mode
  const std::string endedId = categoryId(user + ":2026-03-05T08:00:00.000Z", kCoding);
  bool uploaded = false;
  for (const auto& row : backend.tableRows("hourly_category_aggregates"))
    if (row.value("id", "") == endedId && row.value("duration_seconds", 0) == 600 && row.value("hour", "") == "2026-03-05T08:00:00.000Z")
      uploaded = true;
  EXPECT_TRUE(uploaded);
  EXPECT_TRUE(isSynced(user + "|2026-03-05T08:00:00.000Z|project:p-1"));
  EXPECT_EQ(rows<HourlyCategoryAggregate>().size(), 2u);  // the running block is stored locally

  rebuild(DateTime::local(2026, 3, 5, 12, 0), {}, user);
  EXPECT_EQ(posts("hourly_category_aggregates"), 1u);
  EXPECT_EQ(posts("hourly_app_aggregates"), 1u);

  // The running block ends; the next rebuild uploads it, once.
  setNow(DateTime::local(2026, 3, 5, 18, 20));
  rebuild(DateTime::local(2026, 3, 5, 12, 0), {}, user);
  rebuild(DateTime::local(2026, 3, 5, 12, 0), {}, user);
  EXPECT_EQ(posts("hourly_category_aggregates"), 2u);
  EXPECT_EQ(posts("hourly_app_aggregates"), 2u);
}

// A block's row that another writer stored under an id of its own (a seeded day), or that an earlier
// rebuild doubled. The block 09:00 local (08:00Z) holds one Code session of Coding.
struct OtherIdCase {
  const char* name;
  std::int64_t storedSeconds;   // in both tables, under another id
  std::int64_t freshSeconds;    // the session
  bool blockRunning;
  std::int64_t underOurId;      // the key stored twice already, with these seconds under our id (0: not)
  std::int64_t wantSeconds;
  bool wantOurId;
};

void PrintTo(const OtherIdCase& c, std::ostream* out) { *out << c.name; }

class OtherIdTest : public AggregationTest, public ::testing::WithParamInterface<OtherIdCase> {};

TEST_P(OtherIdTest, ARebuildLeavesOneRowPerKeyHoldingItsLargestValue) {
  const OtherIdCase& c = GetParam();
  start();
  const DateTime block = DateTime::utc(2026, 3, 5, 8, 0);
  const std::string ourCategoryId = categoryId("user-1:2026-03-05T08:00:00.000Z", kCoding);
  const std::string ourAppId = Uuid::v5(Uuid::namespaceUrl, "tovra:hourly_app_aggregate:user-1:2026-03-05T08:00:00.000Z:Code||1");
  std::vector<std::string> categoryIds{Uuid::v5(Uuid::namespaceOid, "elsewhere/category")};
  std::vector<std::string> appIds{Uuid::v5(Uuid::namespaceOid, "elsewhere/app")};
  if (c.underOurId > 0) {
    categoryIds.push_back(ourCategoryId);
    appIds.push_back(ourAppId);
  }
  auto secondsUnder = [&](const std::string& id) { return id == ourCategoryId || id == ourAppId ? c.underOurId : c.storedSeconds; };
  for (const std::string& id : categoryIds)
    runUntilComplete(repository().localDatabase().upsert(HourlyCategoryAggregate{
        .id = id, .userId = kUser, .category = categories.at(kCoding), .hour = block, .durationSeconds = secondsUnder(id)}));
  for (const std::string& id : appIds)
    runUntilComplete(repository().localDatabase().upsert(HourlyAppAggregate{
        .id = id, .userId = kUser, .appName = "Code", .category = categories.at(kCoding), .hour = block,
        .durationSeconds = secondsUnder(id)}));
  store(session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 0), seconds(c.freshSeconds)));
  if (c.blockRunning) setNow(DateTime::local(2026, 3, 5, 9, 0) + seconds(c.freshSeconds) + minutes(1));

  rebuild(DateTime::local(2026, 3, 5, 12, 0));

  const std::vector<HourlyCategoryAggregate> categoryRows = rows<HourlyCategoryAggregate>();
  ASSERT_EQ(categoryRows.size(), 1u) << c.name;
  EXPECT_EQ(categoryRows[0].durationSeconds, c.wantSeconds) << c.name;
  EXPECT_EQ(categoryRows[0].id == ourCategoryId, c.wantOurId) << c.name;
  const std::vector<HourlyAppAggregate> appRows = rows<HourlyAppAggregate>();
  ASSERT_EQ(appRows.size(), 1u) << c.name;
  EXPECT_EQ(appRows[0].durationSeconds, c.wantSeconds) << c.name;
  EXPECT_EQ(appRows[0].id == ourAppId, c.wantOurId) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherIdTest,
    ::testing::Values(
        OtherIdCase{"a seeded row of the same value", 600, 600, false, 0, 600, true},
        OtherIdCase{"a smaller stored row", 300, 600, false, 0, 600, true},
        OtherIdCase{"a larger stored row holds time this device lacks: kept as it is", 900, 600, false, 0, 900, false},
        OtherIdCase{"a running block, on the device only", 120, 300, true, 0, 300, true},
        OtherIdCase{"the key already stored twice, under ours and another", 600, 600, false, 600, 600, true},
        OtherIdCase{"ours holds the fresh total, the other more: the larger moves under ours", 900, 600, false, 600, 900, true},
        OtherIdCase{"the same in a running block", 800, 600, true, 600, 800, true},
        OtherIdCase{"ours holds the larger value: the other goes", 300, 400, false, 900, 900, true},
        OtherIdCase{"a fresh total above both replaces them", 700, 800, false, 600, 800, true}),
    [](const ::testing::TestParamInfo<OtherIdCase>& info) { return "case" + std::to_string(info.index); });

// Under cloud sync the replaced row may be on the backend: it leaves there by the upload queue, after
// the row that replaces it.
TEST_F(AggregationTest, AReplacedRowLeavesTheBackendByTheQueueAfterTheRowReplacingIt) {
  start();
  DataPreferences::setCurrent(DataStoragePreference::cloudSync);
  const std::string user = signUp();
  const std::string otherId = Uuid::v5(Uuid::namespaceOid, "elsewhere/category");
  runUntilComplete(repository().upsert(HourlyCategoryAggregate{.id = otherId,
                                                               .userId = user,
                                                               .category = categories.at(kCoding),
                                                               .hour = DateTime::utc(2026, 3, 5, 8, 0),
                                                               .durationSeconds = 600}));
  AppSession code = session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 0), minutes(10));
  code.userId = user;
  store(code);
  settle();
  backend.clearRequests();

  rebuild(DateTime::local(2026, 3, 5, 12, 0), {}, user);
  settle();

  const std::string ourId = categoryId(user + ":2026-03-05T08:00:00.000Z", kCoding);
  Strings remote;
  for (const auto& row : backend.tableRows("hourly_category_aggregates")) remote.push_back(row.value("id", ""));
  EXPECT_EQ(remote, Strings{ourId});
  Strings local;
  for (const auto& row : rows<HourlyCategoryAggregate>()) local.push_back(*row.id);
  EXPECT_EQ(local, Strings{ourId});
  Strings order;
  for (const auto& request : backend.requestsTo("", "/rest/v1/hourly_category_aggregates")) order.push_back(request.method);
  EXPECT_EQ(order, (Strings{"POST", "DELETE"}));
}

// A seeded day's summary, under an id of its own, gives way to the one the backend writes for that user
// and day; other days and other users keep theirs.
TEST_F(AggregationTest, TheBackendsSummaryOfADayReplacesOneStoredUnderAnotherId) {
  start();
  DataPreferences::setCurrent(DataStoragePreference::cloudSync);
  const std::string user = signUp();
  auto seeded = [&](std::string userId, DateTime day) {
    runUntilComplete(repository().localDatabase().upsert(models::DailySummary{
        .id = Uuid::v5(Uuid::namespaceOid, "elsewhere/" + userId + "/" + day.toIso8601String()),
        .userId = std::move(userId),
        .date = day,
        .efficiencyScore = 12,
        .focusSeconds = 60}));
  };
  seeded(user, DateTime::local(2026, 3, 5));
  seeded(user, DateTime::local(2026, 3, 4));
  seeded("someone-else", DateTime::local(2026, 3, 5));
  AppSession code = session("Code", kCoding, DateTime::local(2026, 3, 5, 9, 0), minutes(10));
  code.userId = user;
  store(code);
  rebuild(DateTime::local(2026, 3, 5, 12, 0), {}, user);
  settle();

  runUntilComplete(repository().get<models::DailySummary>(ReadPolicy::awaitRemote));

  std::map<std::string, std::vector<std::int64_t>> focusByUserAndDay;
  for (const auto& summary : rows<models::DailySummary>()) {
    const CivilFields day = summary.date.fields();
    focusByUserAndDay[summary.userId.value_or("") + " " + std::to_string(day.month) + "-" + std::to_string(day.day)]
        .push_back(summary.focusSeconds);
  }
  EXPECT_EQ(focusByUserAndDay, (std::map<std::string, std::vector<std::int64_t>>{{user + " 3-5", {600}},
                                                                                   {user + " 3-4", {60}},
                                                                                   {"someone-else 3-5", {60}}}));
}

}  // namespace
}  // namespace tovra

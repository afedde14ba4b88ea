// The habit lists summed column by column against the lists the whole-session read gave over the same
// store: the range's edges in local and UTC starts, sessions without time, categories first missing,
// later present or deleted, rows the store cannot read, and equal totals whose order the store decides.
#include "app/services/reports/report_habit_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/models/session_block.h"
#include "app/services/sessions/url_domain.h"
#include "app/store/migration.h"
#include "app/store/records_migrations.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;
using std::chrono::milliseconds;
using Totals = std::vector<std::pair<std::string, std::int64_t>>;

// Category ids by name (-1: a category without an id), comparable across reads.
std::map<std::string, std::int64_t> ids(const std::map<std::string, std::shared_ptr<const Category>>& categories) {
  std::map<std::string, std::int64_t> out;
  for (const auto& [name, category] : categories) out[name] = category->id.value_or(-1);
  return out;
}

// The sessions the report kept from the whole-session read: nominal local start inside the range.
std::vector<AppSession> sessionsForRange(const std::vector<AppSession>& all, const ReportRange& range) {
  std::vector<AppSession> out;
  for (const AppSession& session : all) {
    const DateTime start = models::toNominalLocal(session.startTime);
    if (start >= range.start && start <= range.end) out.push_back(session);
  }
  return out;
}

// The lists as they were made from the range's whole sessions in store order: the first session
// gives a name its place among equal totals and its category.
HabitLists fromWholeSessions(const std::vector<AppSession>& sessions) {
  HabitLists out;
  std::unordered_map<std::string, std::size_t> index[2];
  for (const AppSession& session : sessions) {
    const std::int64_t seconds = session.durationSeconds.value_or(0);
    if (seconds < 1) continue;
    const auto domain = extractUrlDomain(session.appName, session.windowTitle.value_or(""));
    const std::string& name = domain ? *domain : session.appName;
    Totals& totals = domain ? out.topDomains : out.topApps;
    auto [it, added] = index[domain ? 1 : 0].try_emplace(name, totals.size());
    if (added) totals.emplace_back(name, 0);
    totals[it->second].second += seconds;
    auto& categories = domain ? out.domainCategories : out.appCategories;
    if (session.category && !categories.count(name)) categories[name] = session.category;
  }
  auto bySeconds = [](const auto& a, const auto& b) { return a.second > b.second; };
  std::stable_sort(out.topApps.begin(), out.topApps.end(), bySeconds);
  std::stable_sort(out.topDomains.begin(), out.topDomains.end(), bySeconds);
  return out;
}

class ReportHabitSumsTest : public ::testing::Test {
 protected:
  ReportHabitSumsTest() : connection(sqlite::Connection::open(":memory:")), store(connection) {
    applyMigrations(connection, recordsMigrations());
    coding = std::make_shared<const Category>(store.upsert(Category{.id = 1, .displayName = "Coding"}));
    email = std::make_shared<const Category>(store.upsert(Category{.id = 2, .displayName = "Email"}));
    gone = std::make_shared<const Category>(store.upsert(Category{.id = 3, .displayName = "Gone"}));
  }

  void session(const std::string& app, std::optional<std::string> title, DateTime start,
               std::optional<std::int64_t> seconds, std::shared_ptr<const Category> category = nullptr) {
    store.upsert(AppSession{.id = "s" + std::to_string(++_rows), .userId = "u1", .appName = app,
                            .windowTitle = std::move(title), .category = std::move(category), .startTime = start,
                            .durationSeconds = seconds});
  }

  HabitLists wholeSessionLists(const ReportRange& range) {
    const TimeCondition window{.field = "startTime", .from = range.start, .to = range.end + milliseconds(1),
                               .compare = TimeCondition::Compare::wallClock};
    return fromWholeSessions(
        sessionsForRange(store.get<AppSession>({}, std::nullopt, {window}), range));
  }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
  sqlite::Connection connection;
  LocalRecordStore store;
  std::shared_ptr<const Category> coding, email, gone;

 private:
  int _rows = 0;
};

TEST_F(ReportHabitSumsTest, SumsEqualTheWholeSessionReadOnEdgesMissingTimesAndCategories) {
  // The week of Friday 27 Feb – Thursday 5 Mar 2026.
  session("Editor", "main.cc", DateTime::local(2026, 2, 27), 600);  // the range's first instant, no category
  session("Editor", "notes.md", DateTime::local(2026, 3, 4, 15), 1200, coding);
  // Starts earlier but is stored later: the category of the first stored session stays.
  session("Editor", "todo.txt", DateTime::local(2026, 3, 2, 9), 300, email);
  session("Editor", "x", DateTime::local(2026, 3, 2, 10), std::nullopt, gone);  // no duration
  session("Editor", "y", DateTime::local(2026, 3, 2, 11), 0, gone);
  session("Firefox", "Pull requests · github.com", DateTime::local(2026, 3, 3, 9), 900);
  session("Firefox", "github.com/issues", DateTime::local(2026, 3, 3, 10), 300, email);
  session("Firefox", "mail.example.org - Inbox", DateTime::local(2026, 3, 3, 11), 240, coding);
  session("Firefox", "New Tab", DateTime::local(2026, 3, 3, 12), 45);
  session("Late", std::nullopt, DateTime::local(2026, 3, 6) - milliseconds(1), 30);  // the last instant
  session("Before", std::nullopt, DateTime::local(2026, 2, 26, 23, 59, 59), 30);
  session("After", std::nullopt, DateTime::local(2026, 3, 6), 30);
  // Stored in UTC, they count by the digits written.
  session("UtcLastDay", std::nullopt, DateTime::utc(2026, 3, 5, 23, 30), 20);
  session("UtcMidweek", std::nullopt, DateTime::utc(2026, 3, 2, 23, 30), 25);
  session("UtcDayBefore", std::nullopt, DateTime::utc(2026, 2, 26, 23, 30), 20);
  // Equal totals: the one stored first comes first, though it starts later.
  session("Zed", std::nullopt, DateTime::local(2026, 3, 5, 18), 45);
  session("Alpha", std::nullopt, DateTime::local(2026, 3, 1, 8), 45, email);
  session("Orphan", std::nullopt, DateTime::local(2026, 3, 1, 9), 50, gone);
  // The category row goes away under the session (as after a wipe without the store's clean-up).
  connection.execute("PRAGMA foreign_keys=OFF");
  connection.execute("DELETE FROM Category WHERE id = 3");
  // Written by hand: a duration that is not an integer, which the store cannot read.
  connection.execute("INSERT INTO AppSession (id, user_id, app_name, start_time, duration_seconds) VALUES (?, ?, ?, ?, ?)",
                     {std::string("bad"), std::string("u1"), std::string("Broken"),
                      DateTime::local(2026, 3, 2, 12).toIso8601String(), std::string("lots")});

  const ReportRange week = report_ranges::rangeFor(DateTime::local(2026, 3, 5), ReportInterval::weekly);
  testing::LogCapture log;
  const HabitLists sums = sumHabits(store, week);
  EXPECT_EQ(sums.topApps, (Totals{{"Editor", 2100}, {"Orphan", 50}, {"Firefox", 45}, {"Zed", 45}, {"Alpha", 45},
                                  {"Late", 30}, {"UtcMidweek", 25}, {"UtcLastDay", 20}}));
  EXPECT_EQ(sums.topDomains, (Totals{{"github.com", 1200}, {"mail.example.org", 240}}));
  EXPECT_EQ(ids(sums.appCategories), (std::map<std::string, std::int64_t>{{"Editor", 1}, {"Alpha", 2}}));
  EXPECT_EQ(ids(sums.domainCategories), (std::map<std::string, std::int64_t>{{"github.com", 2}, {"mail.example.org", 1}}));

  const ReportRange ranges[] = {
      week,
      report_ranges::rangeFor(DateTime::local(2026, 3, 5), ReportInterval::daily),
      report_ranges::rangeFor(DateTime::local(2026, 2, 27), ReportInterval::daily),
      report_ranges::rangeFor(DateTime::local(2026, 3, 5), ReportInterval::monthly),
      report_ranges::rangeFor(DateTime::local(2026, 3, 5), ReportInterval::yearly),
  };
  for (const ReportRange& range : ranges) {
    const HabitLists expected = wholeSessionLists(range);
    const HabitLists got = sumHabits(store, range);
    const std::string label = range.start.toIso8601String() + " – " + range.end.toIso8601String();
    EXPECT_EQ(got.topApps, expected.topApps) << label;
    EXPECT_EQ(got.topDomains, expected.topDomains) << label;
    EXPECT_EQ(ids(got.appCategories), ids(expected.appCategories)) << label;
    EXPECT_EQ(ids(got.domainCategories), ids(expected.domainCategories)) << label;
  }
  // The unreadable row is told once, whichever read meets it first.
  EXPECT_EQ(log.matching("Skipped an unreadable AppSession row").size(), 1u);
}

}  // namespace
}  // namespace tovra

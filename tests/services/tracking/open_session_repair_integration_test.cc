// Closing, at start-up, the sessions an earlier run left without an end: in the records database of a
// repository configured against the development backend, with the heartbeat in the preferences store.
#include "app/services/tracking/open_session_repair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/tracking/session_heartbeat.h"
#include "tests/store/app_repository_fixture.h"
#include "tests/support/async_helpers.h"
#include "tests/support/file_contents.h"

namespace tovra {
namespace {

using models::AppSession;
using models::HourlyAppAggregate;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::settle;

class OpenSessionRepairTest : public testing::RepositoryTest {
 protected:
  OpenSessionRepairTest() {
    clock.setNowMicros(DateTime::local(2026, 3, 6, 8, 0).microsecondsSinceEpoch());  // the next morning
    configure();
    ann = signUp("ann@example.com");
    bob = signUp("bob@example.com");  // signed in now
  }

  AppSession store(AppSession session) {
    session.id = Uuid::v4();
    session.category = std::make_shared<const models::Category>(models::Category::builtInMiscellaneous());
    return runUntilComplete(repository().upsert(std::move(session)));
  }
  std::optional<AppSession> stored(const std::optional<std::string>& id) {
    for (auto& s : runUntilComplete(repository().get<AppSession>(ReadPolicy::localOnly)))
      if (s.id == id) return s;
    return std::nullopt;
  }
  std::int64_t blockSeconds(const std::string& userId, const std::string& app) {
    std::int64_t total = 0;
    for (const auto& row : runUntilComplete(repository().get<HourlyAppAggregate>(ReadPolicy::localOnly)))
      if (row.userId == userId && row.appName == app) total += row.durationSeconds;
    return total;
  }
  int repair() { return runUntilComplete(OpenSessionRepair::run(repository(), *preferences, aggregation)); }

  testing::ScopedTimeZone tz{"Europe/Berlin"};
  AggregationService aggregation;
  testing::LogCapture log;
  std::string ann;
  std::string bob;
};

TEST_F(OpenSessionRepairTest, EachOpenSessionEndsAtItsLastKnownMomentAndReachesItsOwnUsersBlocks) {
  const DateTime nine = DateTime::local(2026, 3, 5, 9, 0);
  // Ann's session was running when the process was killed; her earlier one dates from before the mark
  // existed. Bob's session was ended properly.
  const AppSession marked = store({.userId = ann, .appName = "Quillwright", .startTime = nine});
  const AppSession unmarked = store({.userId = ann, .appName = "Ledgerly", .startTime = nine - std::chrono::hours(2)});
  const AppSession ended = store({.userId = bob,
                                  .appName = "Notes",
                                  .startTime = nine,
                                  .endTime = nine + seconds(30),
                                  .durationSeconds = 30});
  SessionHeartbeat heartbeat(*preferences);
  heartbeat.started(*marked.id, ann, nine);
  heartbeat.seen(nine + milliseconds(125'900));

  EXPECT_EQ(repair(), 2);

  struct Case {
    const char* name;
    std::optional<std::string> id;
    DateTime end;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {"marked: ends at the mark, cut to whole seconds", marked.id, nine + milliseconds(125'900), 125},
      {"unmarked: nothing is known after its start", unmarked.id, unmarked.startTime, 0},
      {"ended: left as it was", ended.id, nine + seconds(30), 30},
  };
  for (const Case& c : cases) {
    auto session = stored(c.id);
    ASSERT_TRUE(session && session->endTime) << c.name;
    EXPECT_EQ(*session->endTime, c.end) << c.name;
    EXPECT_EQ(session->durationSeconds, c.seconds) << c.name;
  }
  // Ann's day was rebuilt under Ann, although Bob is the one signed in.
  EXPECT_EQ(blockSeconds(ann, "Quillwright"), 125);
  EXPECT_EQ(blockSeconds(bob, "Quillwright"), 0);
  EXPECT_FALSE(SessionHeartbeat::read(*preferences));
  EXPECT_EQ(repair(), 0) << "nothing is left open";
}

TEST_F(OpenSessionRepairTest, AMarkLeftForASessionThatWasEndedChangesNothingAndGoes) {
  const DateTime nine = DateTime::local(2026, 3, 5, 9, 0);
  // Killed after the end was stored but before the mark was removed.
  const AppSession ended = store({.userId = bob,
                                  .appName = "Notes",
                                  .startTime = nine,
                                  .endTime = nine + seconds(20),
                                  .durationSeconds = 20});
  SessionHeartbeat heartbeat(*preferences);
  heartbeat.started(*ended.id, bob, nine);
  heartbeat.seen(nine + seconds(60));

  EXPECT_EQ(repair(), 0);
  EXPECT_EQ(stored(ended.id)->endTime, nine + seconds(20));
  EXPECT_EQ(stored(ended.id)->durationSeconds, 20);
  EXPECT_FALSE(SessionHeartbeat::read(*preferences));
}

TEST_F(OpenSessionRepairTest, OnlySessionsWithoutAnEndAreReadSoAnUnreadableEndedRowIsNeverTouched) {
  const DateTime nine = DateTime::local(2026, 3, 5, 9, 0);
  const AppSession open = store({.userId = ann, .appName = "Quillwright", .startTime = nine});
  // Twenty days of history before the open session's day, which alone is rebuilt.
  for (int i = 1; i <= 20; ++i)
    store({.userId = ann, .appName = "History", .startTime = nine - std::chrono::hours(24 * i),
           .endTime = nine - std::chrono::hours(24 * i) + seconds(30), .durationSeconds = 30});
  // One ended row of that history can no longer be read: a read of every session would stumble over it.
  auto damage = [](sqlite::Connection& c) {
    c.execute("UPDATE AppSession SET duration_seconds = 'thirty' WHERE _cask_id = (SELECT MIN(_cask_id) FROM "
              "AppSession WHERE app_name = 'History')");
  };
  runUntilComplete(testing::onDatabase(repository().localDatabase().database(), damage));

  EXPECT_EQ(repair(), 1);
  settle();
  EXPECT_FALSE(log.has("Skipped an unreadable AppSession row")) << "the repair read an ended session";
  EXPECT_EQ(stored(open.id)->endTime, nine);  // (this reads them all)
}

TEST_F(OpenSessionRepairTest, AMarkAnOlderBuildLeftInThePreferencesFileIsRecoveredAndThenLeavesIt) {
  const DateTime nine = DateTime::local(2026, 3, 5, 9, 0);
  const AppSession open = store({.userId = ann, .appName = "Quillwright", .startTime = nine});
  const std::string legacy = R"({"sessionId":")" + *open.id + R"(","userId":")" + ann +
                             R"(","lastSeen":")" + (nine + seconds(240)).toUtc().toIso8601String() + R"("})";
  preferences->setString(SessionHeartbeat::kKey, legacy);

  EXPECT_EQ(repair(), 1);
  EXPECT_EQ(stored(open.id)->endTime, nine + seconds(240));
  EXPECT_FALSE(preferences->containsKey(SessionHeartbeat::kKey));
  EXPECT_FALSE(SessionHeartbeat::read(*preferences));
}

TEST_F(OpenSessionRepairTest, TheHeartbeatNeverRewritesThePreferencesFileAndItsMarkOutlivesACrash) {
  const DateTime nine = DateTime::local(2026, 3, 5, 9, 0);
  const AppSession open = store({.userId = ann, .appName = "Quillwright", .startTime = nine});
  auto renames = std::make_shared<std::atomic<int>>(0);  // replacements of preferences.json
  const std::filesystem::path file = dir / "tracked-run" / "preferences.json";
  std::filesystem::create_directories(file.parent_path());
  AtomicWriteOps ops{.rename = [renames, target = file.string()](const char* from, const char* to) {
    if (target == to) ++*renames;
    return std::rename(from, to);
  }};
  {
    auto running = PreferencesStore::open(file, ops);
    running->setString("synced_hours_stand_in", std::string(4096, 'x'));
    runUntilComplete(running->flush());
    const int before = renames->load();
    SessionHeartbeat heartbeat(*running);
    heartbeat.started(*open.id, ann, nine);
    for (int s = 5; s <= 600; s += 5) {
      heartbeat.seen(nine + seconds(s));
      runUntilComplete(running->flush());
    }
    EXPECT_EQ(renames->load(), before) << "ten minutes of tracking rewrote preferences.json";
    EXPECT_EQ(testing::readFile(file).find(SessionHeartbeat::kKey), std::string::npos);
  }  // the process dies here: only what reached the disk is left

  auto nextStart = PreferencesStore::open(file);
  EXPECT_EQ(runUntilComplete(OpenSessionRepair::run(repository(), *nextStart, aggregation)), 1);
  EXPECT_EQ(stored(open.id)->endTime, nine + seconds(600));
  EXPECT_FALSE(SessionHeartbeat::read(*nextStart));
}

}  // namespace
}  // namespace tovra

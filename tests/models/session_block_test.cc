#include "app/models/session_block.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace tovra::models {
namespace {

DateTime at(int hour, int minute, int second = 0) { return DateTime::local(2026, 3, 1, hour, minute, second); }

AppSession session(const char* id, DateTime start, std::optional<DateTime> end, std::optional<std::int64_t> seconds) {
  return AppSession{.id = id, .appName = "Code", .startTime = start, .endTime = end, .durationSeconds = seconds};
}

AppSession session(const char* id, DateTime start, DateTime end) {
  return session(id, start, end, (end - start).count() / 1000000);
}

std::vector<std::string> idsOf(const SessionBlock& block) {
  std::vector<std::string> ids;
  for (const auto& s : block.sessions()) ids.push_back(*s.id);
  return ids;
}

class SessionBlockTest : public ::testing::Test {
  testing::ScopedTimeZone berlin{"Europe/Berlin"};
};

TEST_F(SessionBlockTest, SessionsJoinWhileLessThanTenMinutesApart) {
  struct Case {
    const char* what;
    std::vector<AppSession> sessions;
    std::vector<std::vector<std::string>> wantBlocks;
  };
  const Case cases[] = {
      {"10:09:59 joins", {session("a", at(9, 30), at(10, 0)), session("b", at(10, 9, 59), at(10, 20))}, {{"a", "b"}}},
      {"10:10:00 splits", {session("a", at(9, 30), at(10, 0)), session("b", at(10, 10), at(10, 20))}, {{"a"}, {"b"}}},
      {"unsorted input", {session("b", at(10, 5), at(10, 20)), session("a", at(9, 30), at(10, 0))}, {{"a", "b"}}},
      {"no end time: start plus duration",
       {session("a", at(9, 0), std::nullopt, 1800), session("b", at(9, 39, 59), at(9, 45))},
       {{"a", "b"}}},
      {"zero seconds dropped",
       {session("a", at(9, 0), std::nullopt, 0), session("b", at(9, 0), at(9, 5), 0),
        session("c", at(9, 0), std::nullopt, std::nullopt)},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto blocks = SessionBlock::groupSessions(c.sessions);
    ASSERT_EQ(blocks.size(), c.wantBlocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(idsOf(blocks[i]), c.wantBlocks[i]);
      EXPECT_FALSE(blocks[i].task());
    }
  }
}

TEST_F(SessionBlockTest, AShortSessionInsideALongOneKeepsTheLongerEnd) {
  auto blocks = SessionBlock::groupSessions(
      {session("long", at(9, 0), at(11, 0)), session("short", at(9, 30), at(9, 40)), session("late", at(11, 9), at(11, 30))});
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].start(), at(9, 0));
  EXPECT_EQ(blocks[0].end(), at(11, 30));
  EXPECT_EQ(blocks[0].totalDurationSeconds(), 7200 + 600 + 1260);
}

TEST_F(SessionBlockTest, TimesAreNominalLocal) {
  // A session that came back from the backend as UTC keeps its written digits; sub-seconds drop.
  auto blocks = SessionBlock::groupSessions(
      {session("a", DateTime::utc(2026, 3, 1, 9, 0, 0, 500), DateTime::utc(2026, 3, 1, 9, 30, 0, 999), 1800)});
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].start(), at(9, 0));
  EXPECT_FALSE(blocks[0].start().isUtc());
  EXPECT_EQ(blocks[0].end(), at(9, 30));
}

TEST_F(SessionBlockTest, TaskWindowsTakeTheSessionsThatOverlapThem) {
  Task first{.id = "t1", .title = "Report", .status = "scheduled", .scheduledStart = at(14, 0), .scheduledEnd = at(15, 0)};
  Task second{.id = "t2", .title = "Review", .status = "scheduled", .scheduledStart = at(14, 30),
              .scheduledEnd = at(15, 30)};
  Task empty{.id = "t3", .title = "Call", .status = "scheduled", .scheduledStart = at(18, 0), .scheduledEnd = at(18, 30)};
  Task unscheduled{.id = "t4", .title = "Someday", .status = "backlog", .scheduledStart = at(8, 0)};
  std::vector<AppSession> sessions = {session("before", at(13, 50), at(14, 5)), session("inside", at(14, 30), at(16, 0)),
                                      session("morning", at(9, 0), at(9, 30)), session("touching", at(15, 0), at(15, 5))};

  auto blocks = SessionBlock::groupWithTasks(sessions, {empty, second, unscheduled, first});
  ASSERT_EQ(blocks.size(), 4u);
  // Sorted by block start: the morning's gap block, t1, t2, t3.
  EXPECT_EQ(idsOf(blocks[0]), (std::vector<std::string>{"morning"}));
  EXPECT_FALSE(blocks[0].task());
  ASSERT_TRUE(blocks[1].task());
  EXPECT_EQ(blocks[1].task()->id, "t1");
  EXPECT_EQ(idsOf(blocks[1]), (std::vector<std::string>{"before", "inside"}));
  EXPECT_EQ(blocks[1].start(), at(14, 0));
  EXPECT_EQ(blocks[1].end(), at(15, 0));
  EXPECT_EQ(blocks[2].task()->id, "t2");
  EXPECT_EQ(idsOf(blocks[2]), (std::vector<std::string>{"touching"})) << "the overlapping ones were taken by t1";
  EXPECT_EQ(blocks[3].task()->id, "t3");
  EXPECT_TRUE(blocks[3].sessions().empty()) << "a task without sessions still gets its block";
}

TEST_F(SessionBlockTest, WithoutScheduledTasksGroupingIsByGapOnly) {
  Task backlog{.id = "t1", .title = "Later", .status = "backlog"};
  auto blocks = SessionBlock::groupWithTasks({session("a", at(9, 0), at(9, 30))}, {backlog});
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FALSE(blocks[0].task());
}

}  // namespace
}  // namespace tovra::models

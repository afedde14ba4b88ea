// How a session is cut into 15-minute block pieces.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/models/app_session.h"
#include "app/services/sessions/session_segments.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::AppSession;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

struct Piece {
  std::string block;  // UTC text
  std::int64_t seconds;
};

std::vector<Piece> piecesOf(const AppSession& session) {
  std::vector<Piece> pieces;
  for (const BlockSegment& segment : SessionSegments(session))
    pieces.push_back({segment.block.toIso8601String(), segment.seconds});
  return pieces;
}

struct SegmentCase {
  const char* name;
  const char* zone;
  DateTime (*start)();
  std::optional<std::chrono::microseconds> length;  // end = start + length; none: no end time
  std::optional<std::int64_t> durationSeconds;
  std::vector<Piece> expected;
};

void PrintTo(const SegmentCase& c, std::ostream* out) { *out << c.name; }

class SessionSegmentsTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SessionSegmentsTest, CutsAtBlockBoundariesNamedInUtc) {
  const SegmentCase& c = GetParam();
  testing::ScopedTimeZone tz(c.zone);
  AppSession session{.appName = "Code", .startTime = c.start(), .durationSeconds = c.durationSeconds};
  if (c.length) session.endTime = session.startTime + *c.length;

  std::vector<Piece> pieces = piecesOf(session);
  ASSERT_EQ(pieces.size(), c.expected.size()) << c.name;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].block, c.expected[i].block) << c.name << " piece " << i;
    EXPECT_EQ(pieces[i].seconds, c.expected[i].seconds) << c.name << " piece " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionSegmentsTest,
    ::testing::Values(
        SegmentCase{"09:10:30 to 09:40 in Berlin", "Europe/Berlin", [] { return DateTime::local(2026, 3, 5, 9, 10, 30); },
                    seconds(1770), std::nullopt,
                    {{"2026-03-05T08:00:00.000Z", 270}, {"2026-03-05T08:15:00.000Z", 900}, {"2026-03-05T08:30:00.000Z", 600}}},
        SegmentCase{"ending exactly on a boundary", "Europe/Berlin", [] { return DateTime::local(2026, 3, 5, 9, 10); },
                    minutes(20), std::nullopt,
                    {{"2026-03-05T08:00:00.000Z", 300}, {"2026-03-05T08:15:00.000Z", 900}}},
        SegmentCase{"23:50 for 20 minutes crosses midnight", "Europe/Berlin",
                    [] { return DateTime::local(2026, 3, 5, 23, 50); }, minutes(20), std::nullopt,
                    {{"2026-03-05T22:45:00.000Z", 600}, {"2026-03-05T23:00:00.000Z", 600}}},
        SegmentCase{"without end time: runs for its duration", "Europe/Berlin",
                    [] { return DateTime::local(2026, 3, 5, 9, 14); }, std::nullopt, 120,
                    {{"2026-03-05T08:00:00.000Z", 60}, {"2026-03-05T08:15:00.000Z", 60}}},
        SegmentCase{"without end time or duration: nothing", "Europe/Berlin",
                    [] { return DateTime::local(2026, 3, 5, 9, 14); }, std::nullopt, std::nullopt, {}},
        SegmentCase{"end before start: nothing", "Europe/Berlin", [] { return DateTime::local(2026, 3, 5, 9, 14); },
                    seconds(-30), std::nullopt, {}},
        SegmentCase{"a sub-second tail counts 0 seconds", "Europe/Berlin",
                    [] { return DateTime::local(2026, 3, 5, 9, 14, 59); }, milliseconds(1500), std::nullopt,
                    {{"2026-03-05T08:00:00.000Z", 1}, {"2026-03-05T08:15:00.000Z", 0}}},
        SegmentCase{"a zone half an hour off UTC still cuts at local quarters", "Asia/Kolkata",
                    [] { return DateTime::local(2026, 3, 5, 9, 10); }, minutes(10), std::nullopt,
                    {{"2026-03-05T03:30:00.000Z", 300}, {"2026-03-05T03:45:00.000Z", 300}}},
        SegmentCase{"across the spring-forward jump in Berlin", "Europe/Berlin",
                    [] { return DateTime::local(2026, 3, 29, 1, 50); }, minutes(20), std::nullopt,
                    {{"2026-03-29T00:45:00.000Z", 600}, {"2026-03-29T01:00:00.000Z", 600}}}));

TEST(SessionSegments, TheEndTimeWinsOverTheDuration) {
  testing::ScopedTimeZone tz("UTC");
  AppSession session{.appName = "Code",
                     .startTime = DateTime::utc(2026, 3, 5, 9, 0),
                     .endTime = DateTime::utc(2026, 3, 5, 9, 5),
                     .durationSeconds = 3600};
  std::vector<Piece> pieces = piecesOf(session);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].seconds, 300);
}

}  // namespace
}  // namespace tovra

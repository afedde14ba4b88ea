// The days an upload job of block rows touches: the local date of each row's block, per row's user.
#include "app/services/aggregation/block_upload_days.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/models/daily_summary.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

HttpJob job(std::string method, std::string path, std::string body) {
  HttpJob out;
  out.requestMethod = std::move(method);
  out.url = "http://127.0.0.1:54321" + path;
  out.body = std::move(body);
  return out;
}

TEST(SummaryIdsOfBlockUpload, NameTheLocalDaysOfTheRowsWritten) {
  testing::ScopedTimeZone berlin("Europe/Berlin");
  struct Case {
    const char* name;
    HttpJob job;
    bool block;
    std::set<std::string> want;
  };
  const Case cases[] = {
      {"a block after local midnight, still the day before in UTC",
       job("POST", "/rest/v1/hourly_category_aggregates?on_conflict=id&id=eq.a",
           R"({"id":"a","user_id":"u","hour":"2026-03-01T23:15:00.000Z","duration_seconds":60})"),
       true, {models::dailySummaryId("u", "2026-03-02")}},
      {"rows of two days and two users",
       job("POST", "/rest/v1/hourly_app_aggregates",
           R"([{"user_id":"u","hour":"2026-03-02T08:00:00.000Z"},{"user_id":"v","hour":"2026-03-03T08:00:00.000Z"}])"),
       true, {models::dailySummaryId("u", "2026-03-02"), models::dailySummaryId("v", "2026-03-03")}},
      {"a delete names no row", job("DELETE", "/rest/v1/hourly_project_aggregates?id=eq.a", ""), true, {}},
      {"a row without its block", job("POST", "/rest/v1/hourly_category_aggregates", R"({"user_id":"u"})"), true, {}},
      {"not a block table", job("POST", "/rest/v1/tasks", R"({"user_id":"u","hour":"2026-03-02T08:00:00.000Z"})"), false, {}},
      {"a summary is not a block", job("POST", "/rest/v1/daily_summaries", "{}"), false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isBlockUpload(c.job), c.block) << c.name;
    EXPECT_EQ(summaryIdsOfBlockUpload(c.job), c.want) << c.name;
  }
}

}  // namespace
}  // namespace tovra

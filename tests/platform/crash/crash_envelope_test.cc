#include "app/platform/crash/crash_envelope.h"

#include <gtest/gtest.h>

#include "app/core/log/app_logger.h"
#include "app/platform/crash/crash_report_client.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

CrashEvent sampleEvent() {
  CrashEvent event;
  event.eventId = "c0ffee00c0ffee00c0ffee00c0ffee00";
  event.timestampMicros = 1'700'000'000'123'000;  // 2023-11-14T22:13:20.123Z
  event.environment = "prod";
  event.release = "tovra@1.0.0";
  event.message = "[Repo] write failed: Größe";
  event.errorType = "Error";
  event.errorValue = "disk full";
  event.breadcrumbs = {{1'700'000'000'000'000, "[Main] x"}, {1'700'000'000'500'000, "[Sync] failed to pull"}};
  event.userId = "user-1";
  return event;
}

TEST(CrashEnvelope, HeaderItemHeaderAndEventOnTheirOwnLines) {
  const CrashEvent event = sampleEvent();
  const std::string envelope = buildCrashEnvelope(event, 1'700'000'001'000'000);
  ASSERT_TRUE(envelope.ends_with("\n"));
  const auto parts = lines(envelope);
  ASSERT_EQ(parts.size(), 3u);

  const Json header = Json::parse(parts[0]);
  EXPECT_EQ(header["event_id"], event.eventId);
  EXPECT_EQ(header["sent_at"], "2023-11-14T22:13:21.000Z");
  const Json item = Json::parse(parts[1]);
  EXPECT_EQ(item["type"], "event");
  EXPECT_EQ(item["length"], parts[2].size());  // bytes, and the message holds multi-byte characters

  const Json got = Json::parse(parts[2]);
  const Json want = Json::parse(R"({
    "event_id": "c0ffee00c0ffee00c0ffee00c0ffee00",
    "timestamp": "2023-11-14T22:13:20.123Z",
    "platform": "native",
    "level": "error",
    "environment": "prod",
    "release": "tovra@1.0.0",
    "message": {"formatted": "[Repo] write failed: Größe"},
    "exception": {"values": [{"type": "Error", "value": "disk full"}]},
    "breadcrumbs": {"values": [
      {"timestamp": "2023-11-14T22:13:20.000Z", "message": "[Main] x"},
      {"timestamp": "2023-11-14T22:13:20.500Z", "message": "[Sync] failed to pull"}]},
    "user": {"id": "user-1"}
  })");
  for (const auto& [key, value] : want.items()) EXPECT_EQ(got[key], value) << key;
  EXPECT_EQ(got["sdk"]["name"], kCrashClientName);
}

TEST(CrashEnvelope, LeavesOutWhatIsNotThere) {
  CrashEvent event = sampleEvent();
  event.userId.reset();
  event.breadcrumbs.clear();
  event.stackTrace = "";
  const Json got = crashEventJson(event);
  EXPECT_FALSE(got.contains("user"));
  EXPECT_TRUE(got["breadcrumbs"]["values"].empty());
  EXPECT_FALSE(got["exception"]["values"][0].contains("stacktrace"));
}

TEST(CrashEnvelope, BrokenUtf8InALogLineStillMakesAnEnvelope) {
  CrashEvent event = sampleEvent();
  event.message = "bad \xff\xfe bytes";
  const auto parts = lines(buildCrashEnvelope(event, 0));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(Json::parse(parts[2])["message"]["formatted"], "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
}

TEST(CrashEnvelope, StackFramesGoOutermostFirstAndDemangled) {
  const std::string trace =
      "#0 /opt/tovra/lib/libtovra_app.so(_ZN5tovra9AppLogger4infoEv+0x5c) [0x7f00000010]\n"
      "#1 /opt/tovra/tovra(+0x1234) [0x5500000020]\n"
      "something unreadable\n";
  const Json frames = crashStackFrames(trace);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], Json({{"function", "something unreadable"}}));
  EXPECT_EQ(frames[1], Json({{"function", "<unknown>"}, {"package", "/opt/tovra/tovra"}, {"instruction_addr", "0x5500000020"}}));
  EXPECT_EQ(frames[2]["package"], "/opt/tovra/lib/libtovra_app.so");
  EXPECT_EQ(frames[2]["instruction_addr"], "0x7f00000010");
  EXPECT_EQ(frames[2]["function"], "tovra::AppLogger::info()");

  // The app's own trace reads the same way.
  const Json own = crashStackFrames(currentStackTrace());
  ASSERT_FALSE(own.empty());
  EXPECT_TRUE(own.back().contains("instruction_addr"));
}

TEST(CrashEnvelope, AuthHeaderNamesVersionClientAndKey) {
  const auto dsn = CrashDsn::parse("https://0123456789abcdef0123456789abcdef@o1.example.io/42");
  ASSERT_TRUE(dsn);
  EXPECT_EQ(crashAuthHeader(*dsn, "1.2.3"),
            "Sentry sentry_version=7, sentry_client=tovra.crash/1.2.3, sentry_key=0123456789abcdef0123456789abcdef");
}

TEST(CrashReportClient, KeepsTheLatestBreadcrumbsAndTheUser) {
  CrashReportClient client(*CrashDsn::parse("https://0123456789abcdef0123456789abcdef@o1.example.io/42"), "dev");
  for (int i = 0; i < 150; ++i) client.addBreadcrumb("crumb " + std::to_string(i));
  client.setUser("u-7");
  CrashEvent event = client.eventFor("boom", std::nullopt, "[T] boom");
  ASSERT_EQ(event.breadcrumbs.size(), CrashReportClient::kMaxBreadcrumbs);
  EXPECT_EQ(event.breadcrumbs.front().message, "crumb 50");
  EXPECT_EQ(event.breadcrumbs.back().message, "crumb 149");
  EXPECT_EQ(event.userId, "u-7");
  EXPECT_EQ(event.environment, "dev");
  EXPECT_EQ(event.eventId.size(), 32u);
  EXPECT_EQ(event.eventId.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(event.eventId, client.eventFor("boom", std::nullopt, "").eventId);

  client.clearUser();
  EXPECT_FALSE(client.eventFor("boom", std::nullopt, "").userId.has_value());
}

}  // namespace
}  // namespace tovra

#include "app/platform/crash/crash_reporter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/worker.h"
#include "app/core/log/app_logger.h"
#include "tests/platform/crash/stand_in_crash_service.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
using testing::eventOf;
using testing::kEnvelopePath;

std::vector<std::string> breadcrumbMessages(const Json& event) {
  std::vector<std::string> out;
  for (const auto& b : event["breadcrumbs"]["values"]) out.push_back(b["message"]);
  return out;
}

class CrashReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLogger::setConsoleSink([this](AppLogger::Level, const std::string& line, const std::string*) {
      console.push_back(line);
    });
    testing::acceptEnvelopes(server);
    runUntilComplete(CrashReporter::initialize("test", dsn()));
  }
  void TearDown() override {
    runUntilComplete(CrashReporter::initialize("test", ""));
    AppLogger::setConsoleSink(nullptr);
  }
  std::string dsn() const { return testing::crashDsn(server.port()); }

  testing::StandInServer server;
  std::vector<std::string> console;
};

TEST_F(CrashReporterTest, AnErrorLineArrivesWithBreadcrumbsAndUser) {
  ASSERT_TRUE(CrashReporter::isEnabled());
  CrashReporter::setUser("user-1");
  AppLogger::info("Main", "x");
  AppLogger::warning("Sync", "failed to pull", "token=abc rejected");
  AppLogger::debug("Main", "quiet");
  CrashReporter::logBreadcrumb("Dropped 2 queued uploads");
  AppLogger::error("Repo", "write failed", "disk full");

  ASSERT_TRUE(server.waitForRequests(1));
  const LoopbackRequest& request = server.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, kEnvelopePath);
  EXPECT_EQ(request.header("Content-Type"), "application/x-sentry-envelope");
  const std::string auth = request.header("X-Sentry-Auth").value_or("");
  EXPECT_TRUE(auth.starts_with("Sentry sentry_version=7, sentry_client=tovra.crash/")) << auth;
  EXPECT_TRUE(auth.ends_with(std::string(", sentry_key=") + testing::kCrashKey)) << auth;

  const Json event = eventOf(request);
  EXPECT_EQ(event["level"], "error");
  EXPECT_EQ(event["platform"], "native");
  EXPECT_EQ(event["environment"], "test");
  EXPECT_EQ(event["message"]["formatted"], "[Repo] write failed");
  EXPECT_EQ(event["exception"]["values"][0]["value"], "disk full");
  EXPECT_FALSE(event["exception"]["values"][0].contains("stacktrace"));
  EXPECT_EQ(event["user"], Json({{"id", "user-1"}}));
  // Info and warning lines as tagged, without the warning's error; no debug line; the error line is the
  // event's message, not a breadcrumb.
  EXPECT_EQ(breadcrumbMessages(event),
            (std::vector<std::string>{"[Main] x", "[Sync] failed to pull", "Dropped 2 queued uploads"}));
  EXPECT_EQ(request.body.find("token=abc"), std::string::npos);
}

TEST_F(CrashReporterTest, AStackTraceBecomesFramesAndClearingTheUserTakesItOff) {
  CrashReporter::setUser("user-1");
  CrashReporter::clearUser();
  AppLogger::error("Main", "unhandled", "std::logic_error: bad state", currentStackTrace());
  ASSERT_TRUE(server.waitForRequests(1));
  const Json event = eventOf(server.requests()[0]);
  EXPECT_FALSE(event.contains("user"));
  const Json& frames = event["exception"]["values"][0]["stacktrace"]["frames"];
  ASSERT_GT(frames.size(), 1u);
  EXPECT_TRUE(frames.back().contains("instruction_addr"));
}

TEST_F(CrashReporterTest, AnErrorLoggedOnAWorkerIsSentFromTheLoop) {
  auto logFromWorker = [] { AppLogger::error("Db", "query failed", "SQLITE_BUSY"); };
  auto run = [](decltype(logFromWorker) job) -> Task<void> { co_await onWorker(std::move(job)); };
  runUntilComplete(run(logFromWorker));
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_EQ(eventOf(server.requests()[0])["message"]["formatted"], "[Db] query failed");
}

TEST_F(CrashReporterTest, FailuresToSendStayInside) {
  server.on("POST", kEnvelopePath, [](const LoopbackRequest&) { return LoopbackResponse::text(503, "busy"); });
  EXPECT_NO_THROW(runUntilComplete(CrashReporter::recordError("boom", std::nullopt, "[T] boom")));
  EXPECT_EQ(console.back(), "[CrashReporter] Crash report not accepted");

  // Nobody listening at all.
  testing::StandInServer* gone = new testing::StandInServer();
  const std::string deadDsn = testing::crashDsn(gone->port());
  delete gone;
  runUntilComplete(CrashReporter::initialize("test", deadDsn));
  EXPECT_NO_THROW(runUntilComplete(CrashReporter::recordError("boom", std::nullopt, "[T] boom")));
  EXPECT_EQ(console.back(), "[CrashReporter] Could not send crash report");
}

TEST_F(CrashReporterTest, AnEmptyOrInvalidDsnTurnsEverythingOff) {
  for (const char* off : {"", "https://not-a-key@example.com/42"}) {
    runUntilComplete(CrashReporter::initialize("test", off));
    EXPECT_FALSE(CrashReporter::isEnabled()) << off;
    CrashReporter::setUser("user-1");
    CrashReporter::logBreadcrumb("x");
    AppLogger::error("Repo", "write failed", "disk full");
    EXPECT_NO_THROW(runUntilComplete(CrashReporter::recordError("boom", std::nullopt, "[T] boom")));
  }
  EXPECT_FALSE(server.waitForRequests(1, std::chrono::milliseconds(300)));
}

}  // namespace
}  // namespace tovra

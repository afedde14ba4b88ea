// Crashes of a real child program: the record its handlers leave, and the next start that sends it to
// a stand-in crash service as a fatal event and deletes it (or, with crash reporting off, deletes it
// unsent).
#include "app/platform/crash/crash_handlers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/async/run_until_complete.h"
#include "app/platform/crash/crash_record.h"
#include "app/platform/crash/crash_reporter.h"
#include "tests/platform/crash/stand_in_crash_service.h"
#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
using testing::eventOf;
using testing::kEnvelopePath;

class CrashRecordTest : public ::testing::Test {
 protected:
  CrashRecordTest() {
    testing::acceptEnvelopes(server);
  }
  ~CrashRecordTest() override {
    runUntilComplete(CrashReporter::initialize("test", ""));
    CrashHandlers::uninstall();
  }

  std::string dsn() const { return testing::crashDsn(server.port()); }
  std::filesystem::path crashDir() const { return dir / "crash"; }
  bool recordLeft() const { return std::filesystem::exists(crashDir() / kCrashRecordFile); }

  // Runs the child to its end; the test's loop keeps answering for the stand-in server meanwhile.
  void crashChild(const std::string& mode, const std::string& childDsn, int signal) {
    // The sanitizers must leave the fatal signals to the program's own handlers.
    const std::map<std::string, std::string> env{
        {"ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:"
                         "handle_abort=0:allow_user_segv_handler=1"}};
    testing::ProgramRun child({std::string(TOVRA_BINARY_DIR) + "/tests/helpers/crash_child", crashDir().string(), mode,
                               childDsn},
                              env, dir.path());
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForExit(60)) << child.errors();
    ASSERT_TRUE(child.killedBy(signal)) << child.errors();
  }

  testing::TempDir dir;
  testing::StandInServer server;
};

TEST_F(CrashRecordTest, ASegfaultLeavesARecordThatTheNextStartSendsAsFatalAndDeletes) {
  crashChild("segv", dsn(), SIGSEGV);
  EXPECT_TRUE(server.requests().empty());  // nothing goes out from inside a signal handler

  const std::optional<CrashRecord> record = readCrashRecord(crashDir());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->signal, SIGSEGV);
  EXPECT_GT(record->timeSeconds, 0);
  EXPECT_FALSE(record->buildId.empty());
  EXPECT_TRUE(record->release.starts_with("tovra@")) << record->release;
  EXPECT_FALSE(record->exceptionType);
  EXPECT_NE(record->backtrace.find("libtovra_app.so"), std::string::npos) << record->backtrace;
  EXPECT_EQ(record->userId, "user-7");
  ASSERT_FALSE(record->breadcrumbs.empty());
  EXPECT_EQ(record->breadcrumbs.back().message, "[Main] about to crash");
  EXPECT_EQ(std::filesystem::status(crashDir() / kCrashRecordFile).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  runUntilComplete(CrashReporter::initialize("test", dsn(), crashDir()));
  ASSERT_TRUE(server.waitForRequests(1));
  ASSERT_TRUE(testing::pumpUntil([this] { return !recordLeft(); }, 10));

  const Json event = eventOf(server.requests()[0]);
  EXPECT_EQ(event["level"], "fatal");
  EXPECT_EQ(event["exception"]["values"][0]["type"], "SIGSEGV");
  EXPECT_TRUE(event["exception"]["values"][0].contains("stacktrace"));
  EXPECT_EQ(event["user"]["id"], "user-7");
  EXPECT_EQ(event["breadcrumbs"]["values"].back()["message"], "[Main] about to crash");
  EXPECT_EQ(event["tags"]["build_id"], record->buildId);
  EXPECT_FALSE(std::filesystem::exists(crashDir() / kCrashBreadcrumbsFile));
}

TEST_F(CrashRecordTest, AnExceptionPastMainIsRecordedAndWithoutADsnDeletedUnsent) {
  crashChild("throw", "", SIGABRT);

  const std::optional<CrashRecord> record = readCrashRecord(crashDir());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->exceptionType, "std::runtime_error");
  EXPECT_EQ(record->exceptionValue, "the loop gave up");

  runUntilComplete(CrashReporter::initialize("test", "", crashDir()));
  EXPECT_FALSE(recordLeft());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CrashRecordTest, AnExceptionPastMainIsSentBeforeTheProgramDiesWhenTheServiceAnswers) {
  crashChild("throw", dsn(), SIGABRT);

  ASSERT_EQ(server.requests().size(), 1u);
  const Json event = eventOf(server.requests()[0]);
  EXPECT_EQ(event["level"], "fatal");
  EXPECT_EQ(event["exception"]["values"][0]["type"], "std::runtime_error");
  EXPECT_EQ(event["exception"]["values"][0]["value"], "the loop gave up");
  EXPECT_FALSE(recordLeft());  // sent, so nothing is left for the next start
}

}  // namespace
}  // namespace tovra

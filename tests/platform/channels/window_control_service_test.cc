// Showing and quitting over the window channel: failures are logged, and a quit the runner cannot
// carry out still ends the process, with status 0.
#include "app/platform/channels/window_control_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/platform/channels/window_channel_client.h"
#include "engine/method_channel.h"
#include "tests/support/log_capture.h"

namespace tovra {
namespace {

// The runner's side: answers every call with an error, or nobody listens at all.
class FailingRunner {
 public:
  explicit FailingRunner(std::shared_ptr<BinaryMessenger> messenger) : _channel(std::move(messenger), "io.tovra/window") {
    _channel.set_method_call_handler([this](const MethodCall& call, MethodResponder responder) {
      calls.push_back(call.method_name);
      responder.error("UNAVAILABLE", "the window is gone");
    });
  }
  std::vector<std::string> calls;

 private:
  MethodChannel _channel;
};

class WindowControlServiceTest : public ::testing::Test {
 protected:
  std::shared_ptr<BinaryMessenger> messenger = std::make_shared<BinaryMessenger>();
  std::shared_ptr<WindowChannelClient> client = std::make_shared<WindowChannelClient>(messenger);
  testing::LogCapture logs;
};

TEST_F(WindowControlServiceTest, FailuresAreLoggedAndAFailedQuitEndsTheProcessAllTheSame) {
  for (bool runnerListens : {true, false}) {
    SCOPED_TRACE(runnerListens ? "error reply" : "no handler");
    std::unique_ptr<FailingRunner> runner;
    if (runnerListens) runner = std::make_unique<FailingRunner>(messenger);
    int exits = 0;
    WindowControlService service(client, [&exits] { ++exits; });
    logs.lines.clear();

    runUntilComplete(service.showWindow());
    EXPECT_TRUE(logs.has("[WindowControlService] showWindow failed"));
    EXPECT_EQ(exits, 0);

    runUntilComplete(service.quitApp());
    EXPECT_TRUE(logs.has("[WindowControlService] quitApp failed, exiting process"));
    EXPECT_EQ(exits, 1);
    if (runner) EXPECT_EQ(runner->calls, (std::vector<std::string>{"showWindow", "quitApp"}));
  }
}

TEST_F(WindowControlServiceTest, AnsweredCallsNeitherLogNorExit) {
  MethodChannel runner(messenger, "io.tovra/window");
  runner.set_method_call_handler([](const MethodCall&, MethodResponder responder) { responder.success(); });
  int exits = 0;
  WindowControlService service(client, [&exits] { ++exits; });
  runUntilComplete(service.showWindow());
  runUntilComplete(service.quitApp());
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(logs.lines.empty());
}

TEST_F(WindowControlServiceTest, ByDefaultAFailedQuitExitsTheProcessWithStatusZero) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  FailingRunner runner(messenger);
  WindowControlService service(client);
  EXPECT_EXIT(runUntilComplete(service.quitApp()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tovra

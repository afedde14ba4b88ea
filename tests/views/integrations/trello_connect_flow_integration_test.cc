// Connecting Trello from its tile with the real loopback sign-in and a browser played by the test: a
// browser that cannot open closes the listener and toasts at once; every other failing step clears busy
// and toasts; the returned token reaches the connection step and is never logged.
#include "app/views/integrations/trello_connect_flow.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/http/loopback_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/held_port.h"
#include "tests/views/integrations/recording_browser.h"
#include "tests/views/integrations/sign_in_recorder.h"

namespace tovra {
namespace {

constexpr const char* kAppKey = "0123456789abcdef0123456789abcdef";

using testing::holdPort;
using testing::portIsFree;

class TrelloConnectFlowTest : public ::testing::Test {
 protected:
  TrelloConnectSteps steps(std::vector<int> ports) {
    auto loopback = std::make_shared<TrelloOAuthLoopback>(kAppKey, "https://trello.example.invalid", std::move(ports));
    return {[loopback] { return loopback->begin(); },
            [this](std::string token) -> Task<bool> {
              connectedWith.push_back(token);
              co_return connectAnswer;
            }};
  }

  VirtualScheduler scheduler;
  ScopedScheduler scoped{scheduler};
  testing::RecordingBrowser browser;
  testing::SignInRecorder tile;
  std::vector<std::string> connectedWith;
  bool connectAnswer = true;
};

TEST_F(TrelloConnectFlowTest, ABrowserThatCannotOpenClosesTheListenerAndToastsAtOnce) {
  testing::LogCapture logs;
  const int port = holdPort()->port();
  browser.fails = true;
  const std::int64_t start = scheduler.nowMicros();
  runUntilComplete(connectTrello(steps({port}), browser.launcher(), tile.surface()));
  ASSERT_EQ(browser.opened.size(), 1u);
  EXPECT_EQ(scheduler.nowMicros(), start) << "no waiting for the listener's time-out";
  EXPECT_TRUE(portIsFree(port)) << "the listener is closed";
  EXPECT_EQ(tile.failures, 1);
  EXPECT_FALSE(tile.busy);
  EXPECT_TRUE(connectedWith.empty());
  for (const auto& line : logs.lines) EXPECT_EQ(line.find(kAppKey), std::string::npos) << "address logged: " << line;
}

TEST_F(TrelloConnectFlowTest, TheReturnedTokenConnects) {
  testing::LogCapture logs;
  const int port = holdPort()->port();
  browser.trelloToken = "trello-user-secret";
  runUntilComplete(connectTrello(steps({port}), browser.launcher(), tile.surface()));
  EXPECT_EQ(connectedWith, (std::vector<std::string>{"trello-user-secret"}));
  EXPECT_EQ(tile.failures, 0);
  EXPECT_FALSE(tile.busy);
  EXPECT_TRUE(portIsFree(port));
  for (const auto& line : logs.lines) EXPECT_EQ(line.find("trello-user-secret"), std::string::npos) << line;
}

TEST_F(TrelloConnectFlowTest, EveryOtherFailedStepClearsBusyAndToasts) {
  struct Case {
    const char* name;
    bool portTaken;
    bool browserReturns;
    bool connectAnswer;
    bool connectThrows;
  };
  const Case cases[] = {
      {"no free loopback port", true, false, true, false},
      {"the sign-in ended without a token (time-out)", false, false, true, false},
      {"the token was refused", false, true, false, false},
      {"connecting threw", false, true, true, true},
  };
  for (const auto& c : cases) {
    testing::LogCapture logs;
    auto taken = holdPort();
    const int port = c.portTaken ? taken->port() : holdPort()->port();
    testing::RecordingBrowser user;
    if (c.browserReturns) user.trelloToken = "t0k";
    connectAnswer = c.connectAnswer;
    TrelloConnectSteps flow = steps({port});
    if (c.connectThrows) flow.connect = [](std::string) -> Task<bool> {
        throw std::runtime_error("keyring locked");
        co_return true;
      };
    testing::SignInRecorder surface;
    runUntilComplete(connectTrello(flow, user.launcher(), surface.surface()));
    EXPECT_EQ(surface.failures, 1) << c.name;
    EXPECT_FALSE(surface.busy) << c.name;
    if (c.portTaken || c.connectThrows) {
      EXPECT_FALSE(logs.lines.empty()) << c.name << ": the failure is logged";
    }
  }
}

}  // namespace
}  // namespace tovra

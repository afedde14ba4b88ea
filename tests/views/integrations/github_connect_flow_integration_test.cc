// Connecting GitHub from its tile against a stand-in GitHub on virtual time: the device-code dialog's
// Cancel stops the polling and ends as the one failure toast; copy hands over exactly the user code; an
// approved token reaches the connection step; a failing start still clears busy.
#include "app/views/integrations/github_connect_flow.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/http/http_client.h"
#include "app/views/integrations/github_device_code_wait.h"
#include "tests/support/log_capture.h"
#include "tests/support/stand_in_server.h"
#include "tests/views/integrations/sign_in_recorder.h"

namespace tovra {
namespace {

using testing::StandInServer;

constexpr const char* kTokenPath = "/login/oauth/access_token";
constexpr const char* kDeviceAnswer =
    R"({"device_code":"dev-secret-1","user_code":"WDJB-MJHT","verification_uri":"https://github.example.invalid/login/device","interval":5,"expires_in":900})";

class GithubConnectFlowTest : public ::testing::Test {
 protected:
  GithubConnectFlowTest() {
    server.on("POST", "/login/device/code", [](const LoopbackRequest&) { return LoopbackResponse::json(200, kDeviceAnswer); });
    server.on("POST", kTokenPath, [this](const LoopbackRequest&) {
      ++polls;
      if (approveAtPoll && polls >= *approveAtPoll) return LoopbackResponse::json(200, R"({"access_token":"gho_secret"})");
      return LoopbackResponse::json(200, R"({"error":"authorization_pending"})");
    });
  }

  // The dialog as the user plays it: `act` runs on the open dialog (after `after` virtual seconds).
  GithubConnectSteps steps(std::function<Task<void>(std::shared_ptr<GithubDeviceCodeWait>)> act) {
    GithubConnectSteps out;
    auto auth = std::make_shared<GithubDeviceAuth>("Iv1.0123456789abcd", server.baseUrl(), http);
    out.begin = [auth] { return auth->begin(); };
    out.showDialog = [this, act](PendingGithubAuthorization pending) -> Task<std::optional<std::string>> {
      std::shared_ptr<GithubDeviceCodeWait> wait = GithubDeviceCodeWait::start(std::move(pending), [this] { ++closed; });
      if (act) co_await act(wait);
      co_return co_await wait->result();
    };
    out.connect = [this](std::string token) -> Task<bool> {
      connectedWith.push_back(token);
      co_return true;
    };
    return out;
  }

  VirtualScheduler scheduler;
  ScopedScheduler scoped{scheduler};
  StandInServer server;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  int polls = 0;
  std::optional<int> approveAtPoll;
  int closed = 0;
  std::vector<std::string> connectedWith;
  testing::SignInRecorder tile;
};

TEST_F(GithubConnectFlowTest, CancelStopsThePollingAndEndsAsTheFailureToast) {
  testing::LogCapture logs;
  auto cancelLater = [](std::shared_ptr<GithubDeviceCodeWait> wait) -> Task<void> {
    co_await delay(std::chrono::seconds(12));  // two polls have gone out
    co_await wait->cancel();
  };
  runUntilComplete(connectGithub(steps(cancelLater), tile.surface()));
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(tile.failures, 1);
  EXPECT_FALSE(tile.busy);
  EXPECT_TRUE(connectedWith.empty());

  scheduler.advance(std::chrono::minutes(20));  // far past the code's life
  EXPECT_EQ(polls, 2) << "nothing polled after Cancel";
  for (const auto& line : logs.lines)
    for (const char* secret : {"dev-secret-1", "WDJB-MJHT"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(GithubConnectFlowTest, CopyPutsExactlyTheUserCodeOnTheClipboardAndTheApprovedTokenConnects) {
  approveAtPoll = 2;
  std::vector<std::string> clipboard;
  auto copy = [&clipboard](std::shared_ptr<GithubDeviceCodeWait> wait) -> Task<void> {
    wait->copyCode([&clipboard](std::string text) { clipboard.push_back(std::move(text)); });
    co_return;
  };
  runUntilComplete(connectGithub(steps(copy), tile.surface()));
  EXPECT_EQ(clipboard, (std::vector<std::string>{"WDJB-MJHT"}));
  EXPECT_EQ(connectedWith, (std::vector<std::string>{"gho_secret"}));
  EXPECT_EQ(closed, 1) << "the dialog closes with the token";
  EXPECT_EQ(tile.failures, 0);
  EXPECT_FALSE(tile.busy);
}

TEST_F(GithubConnectFlowTest, AFailedStartOrARefusedTokenEndsBusyWithTheToast) {
  {
    server.enqueue("POST", "/login/device/code", LoopbackResponse::json(500, "{}"));
    testing::SignInRecorder failedStart;
    runUntilComplete(connectGithub(steps(nullptr), failedStart.surface()));
    EXPECT_EQ(failedStart.failures, 1);
    EXPECT_FALSE(failedStart.busy);
    EXPECT_EQ(polls, 0);
  }
  {
    approveAtPoll = 1;
    GithubConnectSteps refused = steps(nullptr);
    refused.connect = [](std::string) -> Task<bool> { co_return false; };
    testing::SignInRecorder refusedTile;
    runUntilComplete(connectGithub(refused, refusedTile.surface()));
    EXPECT_EQ(refusedTile.failures, 1);
    EXPECT_FALSE(refusedTile.busy);
  }
}

TEST_F(GithubConnectFlowTest, ATileGoneBeforeTheDialogEndsQuietlyAndStopsPolling) {
  GithubConnectSteps gone = steps(nullptr);
  auto begin = gone.begin;
  gone.begin = [this, begin] {
    tile.shown = false;
    return begin();
  };
  runUntilComplete(connectGithub(gone, tile.surface()));
  scheduler.advance(std::chrono::minutes(20));
  EXPECT_EQ(closed, 0) << "no dialog was shown";
  EXPECT_EQ(tile.failures, 0);
  EXPECT_EQ(polls, 0) << "the started polling is cancelled";
}

}  // namespace
}  // namespace tovra

// Adding a Google account from its dialog: every way an attempt ends clears busy (while the dialog is
// shown) and toasts exactly the failures; a failing attempt is cancelled, and its address never logged.
#include "app/views/integrations/account_addition_flow.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "app/core/async/run_until_complete.h"
#include "tests/support/log_capture.h"
#include "tests/views/integrations/sign_in_recorder.h"

namespace tovra {
namespace {

constexpr const char* kAddress = "https://accounts.example.invalid/o/oauth2/auth?client_id=c&state=s3cret";

enum class Begin { ok, throws };
enum class Browser { opens, fails };
enum class Result { account, none, throws };

struct AttemptLog {
  int cancels = 0;
  bool awaited = false;
  std::vector<std::string> opened;
};

AccountAdditionSteps steps(Begin begin, Result result, AttemptLog& run, std::string address = kAddress) {
  AccountAdditionSteps out;
  out.begin = [begin, result, &run, address]() -> Task<AccountConnectionAttempt> {
    if (begin == Begin::throws) throw std::runtime_error("no free loopback port");
    AccountConnectionAttempt attempt;
    attempt.authorizationUrl = address;
    attempt.result = [result]() -> Task<std::optional<IntegrationAccount>> {
      if (result == Result::throws) throw std::runtime_error("e-mail lookup: connection refused");
      if (result == Result::none) co_return std::nullopt;
      IntegrationAccount account;
      account.id = "a1";
      account.displayName = "ann@example.com";
      co_return account;
    };
    attempt.cancel = [&run]() -> Task<void> {
      ++run.cancels;
      co_return;
    };
    co_return attempt;
  };
  out.await = [&run](AccountConnectionAttempt attempt) -> Task<bool> {
    run.awaited = true;
    std::optional<IntegrationAccount> account = co_await attempt.result();
    co_return account.has_value();
  };
  return out;
}

UrlLauncher launcher(Browser browser, AttemptLog& run) {
  return [browser, &run](std::string url) -> Task<void> {
    run.opened.push_back(url);
    if (browser == Browser::fails) throw std::runtime_error("cannot open " + url);
    co_return;
  };
}

TEST(AddGoogleAccount, EveryEndClearsBusyAndOnlyFailuresToast) {
  struct Case {
    const char* name;
    Begin begin;
    Browser browser;
    Result result;
    int wantFailures;
    int wantCancels;
  };
  const Case cases[] = {
      {"account added", Begin::ok, Browser::opens, Result::account, 0, 0},
      {"attempt ended without an account", Begin::ok, Browser::opens, Result::none, 1, 0},
      {"browser did not open: the attempt is cancelled", Begin::ok, Browser::fails, Result::account, 1, 1},
      {"starting the attempt failed", Begin::throws, Browser::opens, Result::account, 1, 0},
      {"the attempt failed with an error: its listener is closed", Begin::ok, Browser::opens, Result::throws, 1, 1},
  };
  for (const auto& c : cases) {
    testing::LogCapture logs;
    testing::SignInRecorder dialog;
    AttemptLog run;
    runUntilComplete(addAccount(steps(c.begin, c.result, run), launcher(c.browser, run), dialog.surface()));
    EXPECT_EQ(dialog.busyRaised, 1) << c.name;
    EXPECT_FALSE(dialog.busy) << c.name;
    EXPECT_EQ(dialog.failures, c.wantFailures) << c.name;
    EXPECT_EQ(run.cancels, c.wantCancels) << c.name;
    EXPECT_EQ(run.awaited, c.begin == Begin::ok && c.browser == Browser::opens) << c.name;
    if (c.wantFailures && c.result != Result::none) {
      EXPECT_FALSE(logs.lines.empty()) << c.name;
    }
    for (const auto& line : logs.lines) EXPECT_EQ(line.find("s3cret"), std::string::npos) << c.name << ": " << line;
  }
}

// The address is built from configured hosts; one that is not https is never handed to the browser.
TEST(AddGoogleAccount, AnAddressThatIsNotHttpsIsNeverOpenedAndTheAttemptIsCancelled) {
  for (const char* address : {"http://accounts.example.invalid/o/oauth2/auth?state=s3cret", "javascript:alert(1)",
                              "file:///etc/passwd"}) {
    testing::SignInRecorder dialog;
    AttemptLog run;
    runUntilComplete(addAccount(steps(Begin::ok, Result::account, run, address), launcher(Browser::opens, run),
                                dialog.surface()));
    EXPECT_TRUE(run.opened.empty()) << address;
    EXPECT_EQ(run.cancels, 1) << address;
    EXPECT_FALSE(run.awaited) << address;
    EXPECT_EQ(dialog.failures, 1) << address;
  }
}

TEST(AddGoogleAccount, ADialogClosedMeanwhileIsNotTouchedAgain) {
  for (Result result : {Result::account, Result::none, Result::throws}) {
    testing::SignInRecorder dialog;
    AttemptLog run;
    AccountAdditionSteps closing = steps(Begin::ok, result, run);
    auto await = closing.await;
    closing.await = [await, &dialog](AccountConnectionAttempt attempt) {
      dialog.shown = false;  // closed while the browser sign-in was pending
      return await(std::move(attempt));
    };
    runUntilComplete(addAccount(closing, launcher(Browser::opens, run), dialog.surface()));
    EXPECT_TRUE(dialog.busy) << "a closed dialog keeps what it had";
    EXPECT_EQ(dialog.failures, 0);
  }
}

}  // namespace
}  // namespace tovra

#include "app/providers/auth_view_model.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/log/app_logger.h"

namespace tovra {
namespace {

struct Recorder {
  std::vector<std::string> calls;
  std::vector<std::string> log;
};

AuthViewModel::Dependencies dependencies(Recorder* r) {
  AuthViewModel::Dependencies deps;
  deps.analytics.onTrackScreen = [r](std::string screen) { r->calls.push_back("screen " + screen); };
  deps.analytics.onStartFunnel = [r](std::string funnel) { r->calls.push_back("start " + funnel); };
  deps.analytics.onTrackFunnelStep = [r](std::string funnel, std::string step) {
    r->calls.push_back(funnel + ":" + step);
  };
  return deps;
}

class AuthViewModelTest : public ::testing::Test {
 protected:
  AuthViewModelTest() {
    AppLogger::setConsoleSink([this](AppLogger::Level, const std::string& line, const std::string* error) {
      recorder.log.push_back(line + (error ? " | " + *error : std::string()));
    });
  }
  ~AuthViewModelTest() override { AppLogger::setConsoleSink(nullptr); }

  VirtualScheduler scheduler;
  ScopedScheduler scoped{scheduler};
  Recorder recorder;
};

TEST_F(AuthViewModelTest, TheScreenReportsItselfAndStartsTheAuthFunnel) {
  AuthViewModel(dependencies(&recorder)).shown();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"screen AuthScreen", "start auth"}));
}

TEST_F(AuthViewModelTest, GoogleSignInReportsItsStepAndGivesTheFailureText) {
  auto deps = dependencies(&recorder);
  deps.signInWithGoogle = []() -> Task<void> { co_return; };
  EXPECT_EQ(runUntilComplete(AuthViewModel::signInWithGoogle(deps)), std::nullopt);

  deps.signInWithGoogle = []() -> Task<void> {
    throw std::runtime_error("code exchange refused");
    co_return;
  };
  EXPECT_EQ(runUntilComplete(AuthViewModel::signInWithGoogle(deps)), "code exchange refused");
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"auth:google_signin_selected", "auth:google_signin_selected"}));
}

TEST_F(AuthViewModelTest, SignUpCompletionDoesNotWaitForTrackingToStop) {
  Completer<void> stopping;
  auto deps = dependencies(&recorder);
  Recorder* r = &recorder;
  Completer<void>* stop = &stopping;
  deps.stopTracking = [r, stop]() -> Task<void> {
    r->calls.push_back("stop tracking");
    co_await stop->future();
    r->calls.push_back("tracking stopped");
  };
  deps.readRepository = [r]() -> std::shared_ptr<AppRepository> {
    r->calls.push_back("read repository");
    throw std::logic_error("AppRepository must be configured first.");
  };
  AuthViewModel(deps).signUpCompleted();  // returns while tracking is still stopping
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"stop tracking", "read repository"}));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{
                              "[AuthView] Error clearing queue onSignUpComplete | AppRepository must be configured first."}));
  stopping.complete();
  runUntilComplete([]() -> Task<void> { co_return; }());
  while (recorder.calls.back() != "tracking stopped" && drainMainContext()) {
  }
  EXPECT_EQ(recorder.calls.back(), "tracking stopped");
}

}  // namespace
}  // namespace tovra

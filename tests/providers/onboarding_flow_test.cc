#include "app/providers/onboarding_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/log/app_logger.h"
#include "app/services/settings/user_preferences_service.h"

namespace tovra {
namespace {

// Records what the flow asked of the app, in order, and fails chosen steps.
struct FakeApp {
  std::vector<std::string> calls;
  std::vector<std::string> funnelSteps;
  std::optional<std::string> userId = "user-1";
  bool tracking = false;
  std::string failStep;  // a step name that throws
  std::optional<UserPreferencesService::OnboardingAnswers> answers;
  std::optional<DataStoragePreference> storedPreference;
  std::map<std::string, std::string> completedFunnelProperties;
  Completer<void>* holdSync = nullptr;  // when set, the answers' sync waits for it
  Completer<bool>* permission = nullptr;
  std::shared_ptr<AppRepository> repository = std::shared_ptr<AppRepository>(nullptr);

  void step(const std::string& name) {
    calls.push_back(name);
    if (failStep == name) throw std::runtime_error(name + " failed");
  }

  OnboardingFlow::Dependencies dependencies() {
    FakeApp* app = this;
    OnboardingFlow::Dependencies deps;
    deps.analytics.onTrackScreen = [app](std::string name) { app->calls.push_back("screen " + name); };
    deps.analytics.onStartFunnel = [app](std::string funnel) { app->calls.push_back("start " + funnel); };
    deps.analytics.onTrackFunnelStep = [app](std::string funnel, std::string step) {
      app->funnelSteps.push_back(funnel + ":" + step);
    };
    deps.analytics.onCompleteFunnel = [app](std::string funnel, ScreenAnalytics::Properties extra) {
      app->step("complete funnel " + funnel);
      app->completedFunnelProperties = std::move(extra);
    };
    deps.analytics.onSetUserContext = [app](ScreenAnalytics::UserContext context) -> Task<void> {
      app->step("user context " + context.role.value_or("-"));
      co_return;
    };
    deps.checkAccessibilityPermission = [app]() -> Task<bool> {
      if (app->permission) co_return co_await app->permission->future();
      co_return true;
    };
    // The fakes never touch the repository; any non-null pointer stands for "configured".
    deps.readRepository = [app]() {
      app->step("read repository");
      return std::shared_ptr<AppRepository>(std::shared_ptr<int>(), reinterpret_cast<AppRepository*>(app));
    };
    deps.currentUserId = [app]() { return app->userId; };
    deps.seedRules = [app](std::shared_ptr<AppRepository>, std::string userId, std::string role) -> Task<void> {
      app->step("seed " + userId + " " + role);
      co_return;
    };
    deps.syncOnboardingAnswers = [app](UserPreferencesService::OnboardingAnswers answers) -> Task<void> {
      app->answers = answers;
      if (app->holdSync) co_await app->holdSync->future();
      app->step("sync answers");
    };
    deps.setStoragePreference = [app](DataStoragePreference preference) -> Task<void> {
      app->step("store storage");
      app->storedPreference = preference;
      co_return;
    };
    deps.completeOnboarding = [app]() -> Task<void> {
      app->step("complete onboarding");
      co_return;
    };
    deps.isTracking = [app]() { return app->tracking; };
    deps.toggleTracking = [app]() -> Task<void> {
      app->step("toggle tracking");
      app->tracking = !app->tracking;
      co_return;
    };
    return deps;
  }
};

// Lets everything that is ready run, and a millisecond of virtual time pass.
Task<void> pause() { co_await delay(std::chrono::milliseconds(1)); }
void settle() { runUntilComplete(pause()); }

struct LogLines {
  LogLines() {
    AppLogger::setConsoleSink([this](AppLogger::Level, const std::string& line, const std::string* error) {
      lines.push_back(line + (error ? " | " + *error : std::string()));
    });
  }
  ~LogLines() { AppLogger::setConsoleSink(nullptr); }
  std::vector<std::string> lines;
};

class OnboardingFlowTest : public ::testing::Test {
 protected:
  std::shared_ptr<OnboardingFlow> makeFlow() {
    auto flow = std::make_shared<OnboardingFlow>(app.dependencies());
    flow->attach([this] {
      ++redraws;
      completingSeen.push_back(this->flow->state().completing);
    });
    return flow;
  }
  void goToLastPage() {
    while (auto next = flow->nextPage()) flow->pageChanged(*next);
  }

  VirtualScheduler scheduler;
  ScopedScheduler scoped{scheduler};
  FakeApp app;
  int redraws = 0;
  std::vector<bool> completingSeen;
  std::shared_ptr<OnboardingFlow> flow = makeFlow();
};

TEST_F(OnboardingFlowTest, ActionBarAndStepsFollowThePages) {
  struct Row {
    int page;
    bool back;
    bool finish;
  };
  const Row rows[] = {{0, false, false}, {1, true, false}, {2, true, false}, {3, true, false}, {4, false, true}};
  for (const Row& row : rows) {
    flow->pageChanged(row.page);
    EXPECT_EQ(flow->showsBack(), row.back) << row.page;
    EXPECT_EQ(flow->showsFinish(), row.finish) << row.page;
  }
  EXPECT_EQ(flow->nextPage(), std::nullopt);  // nothing after the success page
  flow->pageChanged(0);
  EXPECT_EQ(flow->previousPage(), std::nullopt);
  EXPECT_EQ(flow->nextPage(), 1);
}

TEST_F(OnboardingFlowTest, EveryMoveIsOneMoreFunnelStepButOpeningIsNone) {
  flow->shown();
  settle();
  EXPECT_TRUE(app.funnelSteps.empty());
  EXPECT_EQ(app.calls, (std::vector<std::string>{"screen OnboardingScreen", "start onboarding"}));

  flow->pageChanged(*flow->nextPage());  // 1
  flow->pageChanged(*flow->nextPage());  // 2
  flow->pageChanged(*flow->previousPage());  // back to 1
  flow->pageChanged(*flow->previousPage());  // back to 0
  EXPECT_EQ(app.funnelSteps, (std::vector<std::string>{"onboarding:welcome_role", "onboarding:schedule",
                                                       "onboarding:welcome_role", "onboarding:language"}));
  goToLastPage();
  EXPECT_EQ(app.funnelSteps.back(), "onboarding:success");
  EXPECT_EQ(flow->state().currentPage, 4);
}

TEST_F(OnboardingFlowTest, FinishingWithTheDefaultsRunsEveryStepInOrder) {
  goToLastPage();
  completingSeen.clear();
  runUntilComplete(flow->complete());

  EXPECT_EQ(app.calls, (std::vector<std::string>{"read repository", "store storage", "seed user-1 developer",
                                                 "sync answers", "complete onboarding", "complete funnel onboarding",
                                                 "user context developer", "toggle tracking"}));
  ASSERT_TRUE(app.answers);
  const auto fields = UserPreferencesService::onboardingAnswerFields(*app.answers);
  EXPECT_EQ(fields["role"], "developer");
  EXPECT_EQ(fields["work_start"], "09:00");
  EXPECT_EQ(fields["work_end"], "17:00");
  EXPECT_EQ(fields["work_days"], nlohmann::ordered_json::parse("[1,2,3,4,5]"));
  EXPECT_EQ(app.storedPreference, DataStoragePreference::offlineOnly);
  EXPECT_EQ(app.completedFunnelProperties, (ScreenAnalytics::Properties{{"role", "developer"}}));
  EXPECT_TRUE(app.tracking);
  // The finish button was disabled while it ran and enabled afterwards.
  EXPECT_EQ(completingSeen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(flow->state().completing);
}

TEST_F(OnboardingFlowTest, AnswersAreSentAsChosenEvenWhenOdd) {
  flow->selectRole("writer");
  flow->setWorkStart({18, 30});
  flow->setWorkEnd({8, 5});  // before the start: accepted
  for (int day = 0; day < 7; ++day)
    if (flow->state().workDays[day]) flow->toggleWorkDay(day);
  flow->selectStoragePreference(DataStoragePreference::cloudSync);
  goToLastPage();
  runUntilComplete(flow->complete());

  const auto fields = UserPreferencesService::onboardingAnswerFields(*app.answers);
  EXPECT_EQ(fields["role"], "writer");
  EXPECT_EQ(fields["work_start"], "18:30");
  EXPECT_EQ(fields["work_end"], "08:05");
  EXPECT_EQ(fields["work_days"], nlohmann::ordered_json::array());
  EXPECT_EQ(app.storedPreference, DataStoragePreference::cloudSync);
  EXPECT_EQ(app.calls[2], "seed user-1 writer");
}

TEST_F(OnboardingFlowTest, ASeedingFailureIsLoggedAndTheRestStillRuns) {
  LogLines log;
  app.failStep = "seed user-1 developer";
  runUntilComplete(flow->complete());

  EXPECT_EQ(app.calls.back(), "toggle tracking");
  EXPECT_EQ(app.storedPreference, DataStoragePreference::offlineOnly);
  EXPECT_NE(std::find(app.calls.begin(), app.calls.end(), "complete onboarding"), app.calls.end());
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "[OnboardingView] Error seeding rules | seed user-1 developer failed"),
            log.lines.end());
}

TEST_F(OnboardingFlowTest, AFailedStepStopsTheSequenceAndARetryDoesNotSeedAgain) {
  LogLines log;
  app.failStep = "sync answers";
  runUntilComplete(flow->complete());

  EXPECT_EQ(app.calls, (std::vector<std::string>{"read repository", "store storage", "seed user-1 developer",
                                                 "sync answers"}));
  EXPECT_FALSE(flow->state().completing);  // the finish button is enabled again
  EXPECT_EQ(completingSeen.back(), false);
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "[OnboardingView] Error completing onboarding | sync answers failed"),
            log.lines.end());

  app.calls.clear();
  app.failStep.clear();
  runUntilComplete(flow->complete());
  EXPECT_EQ(app.calls, (std::vector<std::string>{"read repository", "store storage", "sync answers",
                                                 "complete onboarding", "complete funnel onboarding",
                                                 "user context developer", "toggle tracking"}));
}

// Rules written before the choice is stored would be uploaded under the default, cloud sync.
TEST_F(OnboardingFlowTest, NothingIsWrittenUntilTheStorageChoiceIsStored) {
  LogLines log;
  app.failStep = "store storage";
  runUntilComplete(flow->complete());

  EXPECT_EQ(app.calls, (std::vector<std::string>{"read repository", "store storage"}));
  EXPECT_FALSE(app.answers);
  EXPECT_FALSE(flow->state().completing);

  app.calls.clear();
  app.failStep.clear();
  runUntilComplete(flow->complete());
  EXPECT_EQ(app.calls, (std::vector<std::string>{"read repository", "store storage", "seed user-1 developer",
                                                 "sync answers", "complete onboarding", "complete funnel onboarding",
                                                 "user context developer", "toggle tracking"}));
}

TEST_F(OnboardingFlowTest, ARetryAfterAFailedSeedingSeedsAgain) {
  app.failStep = "seed user-1 developer";
  runUntilComplete(flow->complete());
  app.failStep = "complete onboarding";
  runUntilComplete(flow->complete());
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "seed user-1 developer"), 2);
}

TEST_F(OnboardingFlowTest, WithoutAUserNothingIsSeededAndTheRestRuns) {
  app.userId.reset();
  runUntilComplete(flow->complete());
  EXPECT_EQ(app.calls, (std::vector<std::string>{"read repository", "store storage", "sync answers",
                                                 "complete onboarding", "complete funnel onboarding",
                                                 "user context developer", "toggle tracking"}));
}

TEST_F(OnboardingFlowTest, TrackingThatRunsIsLeftRunning) {
  app.tracking = true;
  runUntilComplete(flow->complete());
  EXPECT_EQ(app.calls.back(), "user context developer");
  EXPECT_TRUE(app.tracking);
}

TEST_F(OnboardingFlowTest, ASecondPressWhileCompletingDoesNothing) {
  Completer<void> hold;
  app.holdSync = &hold;
  spawn(flow->complete(), "test");
  EXPECT_TRUE(flow->state().completing);
  runUntilComplete(flow->complete());  // returns at once
  hold.complete();
  settle();
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "sync answers"), 1);
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "seed user-1 developer"), 1);
  EXPECT_FALSE(flow->state().completing);
}

TEST_F(OnboardingFlowTest, CompletionGoesOnAfterTheViewLeaves) {
  Completer<void> hold;
  app.holdSync = &hold;
  spawn(flow->complete(), "test");
  flow->detach();
  std::weak_ptr<OnboardingFlow> weak = flow;
  flow.reset();  // the view dropped it
  hold.complete();
  settle();
  EXPECT_EQ(app.calls.back(), "toggle tracking");
  EXPECT_TRUE(weak.expired());
}

TEST_F(OnboardingFlowTest, PermissionIsUnknownUntilTheFirstAnswerAndKeptDuringARecheck) {
  Completer<bool> first;
  app.permission = &first;
  flow->shown();
  EXPECT_EQ(flow->state().accessibilityPermission, AccessibilityPermission::unknown);
  first.complete(false);
  settle();
  EXPECT_EQ(flow->state().accessibilityPermission, AccessibilityPermission::notGranted);

  Completer<bool> second;
  app.permission = &second;
  spawn(flow->checkAccessibilityPermission(), "test");
  EXPECT_EQ(flow->state().accessibilityPermission, AccessibilityPermission::notGranted);
  second.complete(true);
  settle();
  EXPECT_EQ(flow->state().accessibilityPermission, AccessibilityPermission::granted);

  // An answer that arrives after the view left is not kept.
  Completer<bool> late;
  app.permission = &late;
  spawn(flow->checkAccessibilityPermission(), "test");
  flow->detach();
  late.complete(false);
  settle();
  EXPECT_EQ(flow->state().accessibilityPermission, AccessibilityPermission::granted);
}

TEST_F(OnboardingFlowTest, ChoosingTheSelectedRoleChangesNothing) {
  const int before = redraws;
  flow->selectRole("developer");
  EXPECT_EQ(redraws, before);
  flow->selectRole("designer");
  EXPECT_EQ(redraws, before + 1);
}

}  // namespace
}  // namespace tovra

namespace tovra {
namespace {

TEST(FormatTimeOfDay, FollowsTheInterfaceLanguage) {
  struct Case {
    TimeOfDay time;
    AppLocale locale;
    const char* want;
  };
  const Case cases[] = {
      {{9, 0}, AppLocale::en, "9:00 AM"},   {{0, 5}, AppLocale::en, "12:05 AM"},  {{12, 0}, AppLocale::en, "12:00 PM"},
      {{18, 30}, AppLocale::en, "6:30 PM"}, {{9, 0}, AppLocale::de, "09:00"},     {{18, 30}, AppLocale::ru, "18:30"},
      {{9, 5}, AppLocale::es, "9:05"},      {{17, 0}, AppLocale::ko, "오후 5:00"}, {{9, 0}, AppLocale::zh, "上午9:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatTimeOfDay(c.time, c.locale), c.want) << c.want;
}

}  // namespace
}  // namespace tovra

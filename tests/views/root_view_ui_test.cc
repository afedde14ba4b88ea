// The root view on a real display: which home screen it shows for the authentication state and the
// onboarding flag, the "Initialization Error" screen for a failed authentication state or start, and the
// waiting view of a start that waits for an earlier program.
#include "app/views/root_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>
#include <stdexcept>

#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/app_launch.h"
#include "app/components/gtkmm_init.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/scheduler.h"
#include "app/platform/desktop/program_lock.h"
#include "app/platform/state/retry_policy.h"
#include "app/providers/auth_state_provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/onboarding_completed_notifier.h"
#include "app/providers/theme_state_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/tracking/tracking_service.h"
#include "app/views/dashboard_view.h"
#include "app/views/onboarding_view.h"
#include "app/views/sign_in_view.h"
#include "tests/components/widget_finder.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using testing::findByName;
using testing::settle;

class RootViewTest : public testing::ProviderGraphTest {
 protected:
  RootViewTest() { initGtkmm(); }
  ~RootViewTest() override {
    window.reset();
    settle();
  }

  void show(ProviderContainer& container) {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(1000, 700);
    root = Gtk::make_managed<RootView>(container);
    window->add(*root);
    window->show_all();
  }
  void show() { show(graph()); }
  void arrive() {
    settle();
    testing::pump();
  }

  // The named widget, when it is on screen.
  Gtk::Widget* shown(const std::string& name) {
    Gtk::Widget* widget = findByName(*window, name);
    return widget && widget->get_mapped() ? widget : nullptr;
  }
  // A screen on show, told by its type: any widget can take a screen's name.
  template <class Screen>
  Screen* shownScreen(const std::string& name) {
    return dynamic_cast<Screen*>(shown(name));
  }
  std::string labelText(const std::string& name) {
    auto* label = dynamic_cast<Gtk::Label*>(findByName(*window, name));
    return label ? label->get_text().raw() : "";
  }

  std::unique_ptr<Gtk::Window> window;
  RootView* root = nullptr;
};

TEST_F(RootViewTest, AStartWithoutASessionShowsTheSignInScreenAndDoesNotTrack) {
  configure();
  show();
  EXPECT_EQ(root->home().kind, HomeScreenKind::loading);  // until the first authentication state
  EXPECT_NE(shown("root-loading"), nullptr);

  arrive();

  EXPECT_NE(shownScreen<AuthView>("auth-view"), nullptr);
  EXPECT_EQ(shown("root-loading"), nullptr);
  EXPECT_FALSE(graph().read(trackingStateProvider));
  EXPECT_FALSE(graph().read(trackingServiceProvider)->isSampling());
  EXPECT_EQ(runner.samples, 0);
}

TEST_F(RootViewTest, WithASessionAndOnboardingCompletedTheDashboardShellShows) {
  configure();
  signUp();
  preferences->setBool("has_completed_onboarding", true);
  show();
  arrive();
  EXPECT_NE(shownScreen<DashboardView>("dashboard-view"), nullptr);
  EXPECT_EQ(shown("auth-view"), nullptr);
}

TEST_F(RootViewTest, OnboardingShowsUntilItIsCompletedAndSignOutReturnsToSignIn) {
  configure();
  signUp();
  show();
  arrive();
  ASSERT_NE(shownScreen<OnboardingView>("onboarding-view"), nullptr);

  runUntilComplete(graph().read(onboardingCompletedProvider.notifier()).completeOnboarding());
  arrive();
  EXPECT_NE(shownScreen<DashboardView>("dashboard-view"), nullptr);
  EXPECT_EQ(shown("onboarding-view"), nullptr);

  runUntilComplete(AppRepository::backendClient().auth().signOut());
  arrive();
  EXPECT_NE(shownScreen<AuthView>("auth-view"), nullptr);
  EXPECT_EQ(shown("dashboard-view"), nullptr);
}

TEST_F(RootViewTest, AnAuthenticationErrorShowsInitializationError) {
  configure();
  ProviderContainer failing(
      {sharedPreferencesProvider.overrideWithValue(preferences.get()),
       themePreferencesProvider.overrideWithValue(preferences.get()),
       authStateProvider.overrideWith([](Ref&, StreamSink<AuthState> sink) {
         sink.addError(std::make_exception_ptr(std::runtime_error("Backend unreachable")));
       })},
      noRetry);
  show(failing);
  arrive();
  EXPECT_NE(shown("initialization-error"), nullptr);
  EXPECT_EQ(labelText("initialization-error-title"), "Initialization Error");
  EXPECT_EQ(labelText("initialization-error-message"), "Backend unreachable");
  window.reset();
}

// A start that waits for an earlier Tovra, still closing, has its window up meanwhile, saying so in the
// device's language (the preferences are not open yet); the next screen replaces the waiting view,
// which is destroyed, not left behind.
TEST_F(RootViewTest, AWaitingStartHasItsWindowUpSayingSoAndAFailingStepShowsInitializationErrorInsteadOfNeverLoading) {
  struct Case {
    const char* name;
    bool earlierProgram;  // holds the program lock until the start has waited a while
    std::optional<std::string> language;
    std::string waitingText;
  };
  const Case cases[] = {
      {"no earlier program", false, std::nullopt, ""},
      {"an earlier program still closing", true, "en",
       "Waiting for the previous Tovra to finish saving what it tracked and close\u2026"},
      {"an earlier program still closing, on a German desktop", true, "de",
       "Warten, bis das vorherige Tovra das Erfasste gespeichert hat und sich schlie\u00dft\u2026"},
  };
  std::ofstream(dir / "blocked") << "x";
  ::tovra::testing::ScopedEnv dataHome("XDG_DATA_HOME", (dir / "blocked" / "data").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::tovra::testing::ScopedEnv language("LANGUAGE", c.language);
    logs.lines.clear();
    window = std::make_unique<Gtk::Window>();
    std::optional<ProgramLock> earlierProgram;
    if (c.earlierProgram) earlierProgram = ProgramLock::tryTake(supportDir());
    ASSERT_EQ(earlierProgram.has_value(), c.earlierProgram);
    std::vector<Gtk::Widget*> presented;
    std::optional<WidgetLiveness> waitingView;
    std::string shownWhileWaiting;
    AppStartup::Options options;
    options.messenger = messenger;
    options.onStep = [&](std::string_view step) {
      if (step != "waitForEarlierProgram" || !earlierProgram) return;
      Scheduler::current().schedule(std::chrono::seconds(2), [&] {
        if (shown("startup-waiting")) shownWhileWaiting = labelText("startup-waiting");
        earlierProgram.reset();
      });
    };
    // As the engine's view does: its one child replaced through GTK's own remove.
    auto present = [&](Gtk::Widget* widget) {
      if (!presented.empty()) gtk_container_remove(GTK_CONTAINER(window->gobj()), GTK_WIDGET(presented.back()->gobj()));
      presented.push_back(widget);
      if (widget->get_name() == "startup-waiting-root") waitingView.emplace(*widget);
      window->add(*widget);
      window->show_all();
    };

    auto started = runUntilComplete(launchApp(options, present));

    EXPECT_EQ(shownWhileWaiting, c.waitingText) << "the window while the start waited";
    EXPECT_EQ(presented.size(), c.earlierProgram ? 2u : 1u);
    testing::pump();
    EXPECT_NE(shown("initialization-error"), nullptr);
    EXPECT_EQ(shown("startup-waiting"), nullptr);
    if (waitingView) {
      EXPECT_EQ(waitingView->widget(), nullptr) << "the waiting view outlived its replacement";
    }
    EXPECT_EQ(labelText("initialization-error-title"), "Initialization Error");
    EXPECT_NE(labelText("initialization-error-message").find("cannot create directories"), std::string::npos);
    EXPECT_TRUE(logs.has("[Main] Start-up failed at openPreferences"));
    window.reset();
  }
}

// The screen of a home that is left is destroyed: after sign-out the whole shell, with its
// subscriptions, would otherwise stay alive behind the sign-in screen.
TEST_F(RootViewTest, AScreenThatIsLeftIsDestroyedTheShellAfterSignOut) {
  configure();
  signUp();
  show();
  arrive();
  ASSERT_NE(shownScreen<OnboardingView>("onboarding-view"), nullptr);
  WidgetLiveness onboarding(*shown("onboarding-view"));

  runUntilComplete(graph().read(onboardingCompletedProvider.notifier()).completeOnboarding());
  arrive();
  ASSERT_NE(shownScreen<DashboardView>("dashboard-view"), nullptr);
  WidgetLiveness shell(*shown("dashboard-view"));
  EXPECT_EQ(onboarding.widget(), nullptr) << "onboarding outlived its completion";

  runUntilComplete(AppRepository::backendClient().auth().signOut());
  arrive();
  ASSERT_NE(shownScreen<AuthView>("auth-view"), nullptr);
  EXPECT_EQ(shell.widget(), nullptr) << "the shell outlived sign-out";
}

}  // namespace
}  // namespace tovra

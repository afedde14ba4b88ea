// A newcomer signs up against the development backend, goes through the first-run flow and lands on
// the dashboard shell with tracking on and the starter rules of the chosen role stored.
#include "app/views/onboarding_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtkmm/adjustment.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/switch.h>

#include "app/models/tracking_rule.h"
#include "app/providers/onboarding_completed_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/onboarding/onboarding_rule_seeder.h"
#include "tests/views/sign_in_test_app.h"

namespace tovra {
namespace {

using testing::pump;
using testing::pumpUntil;

using models::TrackingRule;

class OnboardingViewTest : public testing::SignInTestApp {
 protected:
  OnboardingViewTest() {
    screenAnalytics.onTrackFunnelStep = [this](std::string funnel, std::string step) {
      steps.push_back(funnel + ":" + step);
    };
    screenAnalytics.onCompleteFunnel = [this](std::string funnel, ScreenAnalytics::Properties extra) {
      steps.push_back("complete " + funnel + " role=" + extra["role"]);
    };
    openApp();
    signUp("newcomer@example.com", "Secret-123");
    EXPECT_TRUE(waitFor("onboarding-view"));
    userId = backend.userIdForEmail("newcomer@example.com").value_or("");
  }

  // Which progress segments are filled, as "11000".
  std::string progress() {
    std::string bar;
    for (int i = 0; i < 5; ++i)
      bar += find("onboarding-progress-" + std::to_string(i))->get_style_context()->has_class("filled") ? '1' : '0';
    return bar;
  }

  std::vector<TrackingRule> storedRules() {
    return runUntilComplete(AppRepository::instance().get<TrackingRule>(ReadPolicy::localOnly));
  }

  OnboardingFlow& flowOf() { return widget<OnboardingView>("onboarding-view").flow(); }

  std::vector<std::string> steps;
  std::string userId;
};

TEST_F(OnboardingViewTest, ANewcomerFinishesWithTheDefaultsAndLandsOnTheDashboardTracking) {
  ASSERT_FALSE(userId.empty());
  screenshot("onboarding-0-language");
  EXPECT_EQ(progress(), "10000");
  EXPECT_FALSE(shown("onboarding-back"));
  EXPECT_TRUE(widget<Gtk::Widget>("onboarding-language-en").get_style_context()->has_class("selected"));

  click("onboarding-next");
  EXPECT_TRUE(waitFor("onboarding-page-1"));
  EXPECT_TRUE(widget<Gtk::Widget>("onboarding-role-developer").get_style_context()->has_class("selected"));
  screenshot("onboarding-1-role");
  click("onboarding-next");
  screenshot("onboarding-2-schedule");
  click("onboarding-next");
  // The permission check answers "granted" on this desktop.
  EXPECT_TRUE(waitFor("onboarding-accessibility-recheck"));
  EXPECT_TRUE(widget<Gtk::Widget>("onboarding-storage-offline_only").get_style_context()->has_class("selected"));
  EXPECT_TRUE(widget<Gtk::Switch>("onboarding-analytics-consent").get_active());
  screenshot("onboarding-3-privacy");
  click("onboarding-next");
  EXPECT_EQ(progress(), "11111");
  EXPECT_FALSE(shown("onboarding-back"));  // no way back from the success page
  EXPECT_FALSE(shown("onboarding-next"));
  ASSERT_TRUE(shown("onboarding-finish"));
  screenshot("onboarding-4-success");

  click("onboarding-finish");
  ASSERT_TRUE(waitFor("dashboard-view"));
  // Tracking is switched on as the last step, after the dashboard took over.
  EXPECT_TRUE(pumpUntil([&] { return container->read(trackingStateProvider); }, std::chrono::seconds(10)));
  screenshot("onboarding-5-dashboard");

  EXPECT_TRUE(container->read(onboardingCompletedProvider));
  EXPECT_EQ(preferences->getBool("has_completed_onboarding"), true);
  EXPECT_EQ(preferences->getString("data_storage_preference"), "offline_only");

  // The developer's starter rules, once each, for this user.
  std::multiset<std::string> want, got;
  for (const StarterRule& starter : OnboardingRuleSeeder::startersFor("developer"))
    want.insert(starter.appName.value_or(starter.urlDomain.value_or("")) + " -> " + starter.categoryName);
  for (const TrackingRule& rule : storedRules()) {
    EXPECT_EQ(rule.userId, userId);
    got.insert(rule.appName.value_or(rule.urlDomain.value_or("")) + " -> " + (rule.category ? rule.category->displayName : "?"));
  }
  EXPECT_EQ(got, want);

  EXPECT_EQ(steps, (std::vector<std::string>{"onboarding:welcome_role", "onboarding:schedule",
                                             "onboarding:privacy_permissions", "onboarding:success",
                                             "complete onboarding role=developer"}));
}

TEST_F(OnboardingViewTest, ChoosingALanguageRedrawsTheFlowAndKeepsItsAnswers) {
  click("onboarding-next");
  click("onboarding-role-designer");
  click("onboarding-back");
  click("onboarding-language-de");
  ASSERT_TRUE(pumpUntil([&] { return LocaleSettings::instance().currentLocale() == AppLocale::de; }));
  ASSERT_TRUE(pumpUntil([&] {
    auto* card = find("onboarding-language-de");
    return card && card->get_style_context()->has_class("selected");
  }));
  EXPECT_FALSE(widget<Gtk::Widget>("onboarding-language-en").get_style_context()->has_class("selected"));
  EXPECT_EQ(preferences->getString("selected_language"), "de");
  EXPECT_EQ(progress(), "10000");  // still on the first page
  EXPECT_EQ(flowOf().state().role, "designer");
  EXPECT_TRUE(widget<Gtk::Widget>("onboarding-role-designer").get_style_context()->has_class("selected"));
  // The time tiles follow the language's clock.
  EXPECT_EQ(text("onboarding-start-time-value"), "09:00");
}

// Choosing a language builds the pages again; the list must not jump back to its top and hide the
// language just chosen at its end.
TEST_F(OnboardingViewTest, TheLanguageChosenAtTheEndOfTheListStaysInView) {
  click("onboarding-language-zh");
  ASSERT_TRUE(pumpUntil([&] { return LocaleSettings::instance().currentLocale() == AppLocale::zh; }));
  bool shown = false;
  pumpUntil([&] {
    auto* card = find("onboarding-language-zh");
    auto* scroller = card ? card->get_ancestor(GTK_TYPE_SCROLLED_WINDOW) : nullptr;
    int x = 0, y = 0;
    if (!scroller || !card->get_style_context()->has_class("selected") || card->get_allocated_height() <= 1 ||
        !card->translate_coordinates(*scroller, 0, 0, x, y))
      return false;
    Glib::RefPtr<Gtk::Adjustment> adjustment = static_cast<Gtk::ScrolledWindow*>(scroller)->get_vadjustment();
    EXPECT_GT(adjustment->get_upper(), adjustment->get_page_size()) << "the list must be longer than its window";
    shown = y >= 0 && y + card->get_allocated_height() <= scroller->get_allocated_height();
    return shown;
  });
  EXPECT_TRUE(shown);
}

TEST_F(OnboardingViewTest, TheAnswersChosenOnThePagesAreWhatIsSent) {
  click("onboarding-next");
  click("onboarding-role-writer");
  EXPECT_TRUE(widget<Gtk::Widget>("onboarding-role-writer").get_style_context()->has_class("selected"));
  EXPECT_FALSE(widget<Gtk::Widget>("onboarding-role-developer").get_style_context()->has_class("selected"));
  click("onboarding-next");

  // The end of the working day through the time picker: 18:30.
  click("onboarding-end-time");
  ASSERT_TRUE(pumpUntil([] { return testing::findInAnyWindow("time-picker-dialog") != nullptr; }));
  auto* hour = dynamic_cast<Gtk::SpinButton*>(testing::findInAnyWindow("time-picker-hour"));
  auto* minute = dynamic_cast<Gtk::SpinButton*>(testing::findInAnyWindow("time-picker-minute"));
  ASSERT_TRUE(hour && minute);
  EXPECT_EQ(hour->get_value_as_int(), 17);
  hour->set_value(18);
  minute->set_value(30);
  dynamic_cast<Gtk::Button*>(testing::findInAnyWindow("time-picker-ok"))->clicked();
  EXPECT_TRUE(pumpUntil([&] { return text("onboarding-end-time-value") == "6:30 PM"; }));
  // Saturday on, Monday off.
  click("onboarding-day-6");
  click("onboarding-day-1");
  EXPECT_TRUE(widget<Gtk::Widget>("onboarding-day-6").get_style_context()->has_class("on"));
  EXPECT_FALSE(widget<Gtk::Widget>("onboarding-day-1").get_style_context()->has_class("on"));
  screenshot("onboarding-schedule-changed");

  // Back to the role page and forward again: every move is a step.
  click("onboarding-back");
  click("onboarding-next");
  click("onboarding-next");
  EXPECT_TRUE(waitFor("onboarding-storage-cloud_sync"));
  click("onboarding-storage-cloud_sync");
  widget<Gtk::Switch>("onboarding-analytics-consent").set_active(false);
  pump();
  click("onboarding-next");
  click("onboarding-finish");
  ASSERT_TRUE(waitFor("dashboard-view"));
  EXPECT_TRUE(pumpUntil([&] { return container->read(trackingStateProvider); }, std::chrono::seconds(10)));

  EXPECT_EQ(preferences->getBool("analytics_enabled"), false);  // acted on at once
  EXPECT_EQ(preferences->getString("data_storage_preference"), "cloud_sync");
  // The answers reach the user's preferences row (cloud sync sends at once).
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (const auto& row : backend.tableRows("user_preferences"))
          if (row.contains("role")) return true;
        return false;
      },
      std::chrono::seconds(60)));
  for (const auto& row : backend.tableRows("user_preferences")) {
    if (!row.contains("role")) continue;
    EXPECT_EQ(row["role"], "writer");
    EXPECT_EQ(row["work_start"], "09:00");
    EXPECT_EQ(row["work_end"], "18:30");
    EXPECT_EQ(row["work_days"], nlohmann::json::parse("[2,3,4,5,6]"));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"onboarding:welcome_role", "onboarding:schedule", "onboarding:welcome_role",
                                             "onboarding:schedule", "onboarding:privacy_permissions",
                                             "onboarding:success", "complete onboarding role=writer"}));
}

}  // namespace
}  // namespace tovra

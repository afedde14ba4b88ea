// The notifiers whose changes also reach the user's backend row, against the development backend:
// the locale, the dashboard tour and onboarding.
#include <gtest/gtest.h>

#include <string>

#include "app/i18n/locale_settings.h"
#include "app/providers/locale_state_notifier.h"
#include "app/providers/onboarding_completed_notifier.h"
#include "app/providers/tour_completed_notifier.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using testing::settle;

class AccountNotifiersTest : public testing::ProviderGraphTest {
 protected:
  AccountNotifiersTest() { configure(); }
  ~AccountNotifiersTest() override { runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::en)); }

  std::vector<std::string> preferenceUpserts() {
    std::vector<std::string> bodies;
    for (const auto& request : backend.requestsTo("POST", "/rest/v1/user_preferences")) bodies.push_back(request.body);
    return bodies;
  }
  bool anyUpsertHas(const std::string& text) {
    for (const auto& body : preferenceUpserts())
      if (body.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(AccountNotifiersTest, TheLocaleFollowsTheRuntimeAndAChoiceIsStoredAndSent) {
  signUp();
  backend.clearRequests();
  std::vector<AppLocale> heard;
  auto subscription = graph().listen(localeStateProvider, [&](AppLocale, AppLocale next) { heard.push_back(next); });

  runUntilComplete(graph().read(localeStateProvider.notifier()).setLocale(AppLocale::fr));
  settle();
  EXPECT_EQ(graph().read(localeStateProvider), AppLocale::fr);
  EXPECT_EQ(preferences->getString("selected_language"), "fr");
  EXPECT_TRUE(anyUpsertHas(R"("timezone":"Europe/Berlin")"));

  runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::ja));  // changed by another path
  EXPECT_EQ(graph().read(localeStateProvider), AppLocale::ja);
  EXPECT_EQ(heard, (std::vector<AppLocale>{AppLocale::fr, AppLocale::ja}));
}

TEST_F(AccountNotifiersTest, TheTourIsStoredSignedOutAndReportedSignedIn) {
  auto& tour = graph().read(tourCompletedProvider.notifier());
  runUntilComplete(tour.completeTour());
  settle();
  EXPECT_TRUE(graph().read(tourCompletedProvider));
  EXPECT_EQ(preferences->getBool("has_completed_tour"), true);
  EXPECT_TRUE(preferenceUpserts().empty());  // nobody to report it for

  signUp();
  backend.clearRequests();
  runUntilComplete(tour.resetTour());
  settle();
  EXPECT_FALSE(graph().read(tourCompletedProvider));
  EXPECT_FALSE(preferences->containsKey("has_completed_tour"));
  EXPECT_TRUE(anyUpsertHas(R"("tutorial_completed":false)"));
}

TEST_F(AccountNotifiersTest, CompletingOnboardingIsStoredAndReported) {
  signUp();
  backend.clearRequests();
  runUntilComplete(graph().read(onboardingCompletedProvider.notifier()).completeOnboarding());
  settle();
  EXPECT_TRUE(graph().read(onboardingCompletedProvider));
  EXPECT_EQ(preferences->getBool("has_completed_onboarding"), true);
  EXPECT_TRUE(anyUpsertHas(R"("onboarding_completed":true)"));
}

}  // namespace
}  // namespace tovra

// The first-run flow as the provider graph wires it, against the development backend: finishing seeds
// the signed-in user's starter rules, sends the answers to the user's row, stores the storage choice,
// marks onboarding completed and starts tracking.
#include "app/providers/onboarding_flow.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/models/tracking_rule.h"
#include "app/providers/onboarding_completed_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/onboarding/onboarding_rule_seeder.h"
#include "app/store/data_storage_preference.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using models::TrackingRule;
using testing::settle;

class OnboardingFlowGraphTest : public testing::ProviderGraphTest {
 protected:
  OnboardingFlowGraphTest() { configure(); }
};

TEST_F(OnboardingFlowGraphTest, FinishingReachesTheRepositoryTheAccountThePreferencesAndTracking) {
  const std::string userId = signUp();
  backend.clearRequests();
  auto flow = std::make_shared<OnboardingFlow>(OnboardingFlow::dependenciesFrom(graph()));
  flow->attach([] {});
  runUntilComplete(flow->checkAccessibilityPermission());
  EXPECT_NE(flow->state().accessibilityPermission, AccessibilityPermission::unknown);
  flow->selectRole("designer");
  flow->selectStoragePreference(DataStoragePreference::offlineWithBackup);

  runUntilComplete(flow->complete());
  settle();

  const auto rules = runUntilComplete(repository().get<TrackingRule>(ReadPolicy::localOnly));
  EXPECT_EQ(rules.size(), OnboardingRuleSeeder::startersFor("designer").size());
  for (const TrackingRule& rule : rules) EXPECT_EQ(rule.userId, userId);
  bool roleSent = false;
  for (const auto& request : backend.requestsTo("POST", "/rest/v1/user_preferences"))
    roleSent = roleSent || request.body.find(R"("role":"designer")") != std::string::npos;
  EXPECT_TRUE(roleSent);
  EXPECT_EQ(preferences->getString("data_storage_preference"), "offline_backup");
  EXPECT_TRUE(graph().read(onboardingCompletedProvider));
  EXPECT_TRUE(graph().read(trackingStateProvider));
}

// The choice still reads as its default, cloud sync, until the completion stores the user's: what the
// completion writes before that goes up. Under the offline modes only the user's row of preferences and
// the anonymous names of unknown apps may reach the backend.
TEST_F(OnboardingFlowGraphTest, UnderTheOfflineModesNothingOfTheUsersGoesUp) {
  struct Case {
    const char* name;
    bool choiceLost;  // the preferences file that held it was unreadable: onboarding again
    DataStoragePreference chosen;
    bool uploads;
  };
  const Case cases[] = {
      {"new user, offline only", false, DataStoragePreference::offlineOnly, false},
      {"new user, offline with backups", false, DataStoragePreference::offlineWithBackup, false},
      {"new user, cloud sync", false, DataStoragePreference::cloudSync, true},
      {"choice lost, offline only", true, DataStoragePreference::offlineOnly, false},
      {"choice lost, cloud sync", true, DataStoragePreference::cloudSync, true},
  };
  const std::set<std::string> allowedOffline = {"/rest/v1/user_preferences", "/rest/v1/categorization_requests"};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A first start: no choice stored yet.
    preferences->remove(DataPreferences::kStoragePreferenceKey);
    DataPreferences::setCurrent(DataStoragePreference::cloudSync);
    if (c.choiceLost) {
      const std::int64_t lostAt = clock.nowMicros() / 1000;
      preferences->setInt(DataPreferences::kStoragePreferenceLostKey, lostAt);
      DataPreferences::setLostAt(lostAt);
    }
    signUp("new" + std::to_string(++n) + "@example.com");
    backend.clearRequests();
    auto flow = std::make_shared<OnboardingFlow>(OnboardingFlow::dependenciesFrom(graph()));
    flow->attach([] {});
    flow->selectStoragePreference(c.chosen);

    runUntilComplete(flow->complete());
    settle();
    runUntilComplete(repository().flushOfflineQueue());
    settle();

    EXPECT_TRUE(graph().read(trackingStateProvider));
    EXPECT_TRUE(DataPreferences::isKnown());
    const std::size_t rules = backend.requestsTo("POST", "/rest/v1/tracking_rules").size();
    EXPECT_EQ(rules, c.uploads ? OnboardingRuleSeeder::startersFor("developer").size() : 0u);
    if (!c.uploads) {
      for (const auto& request : backend.requestsTo("", "/rest/v1/")) {
        if (request.method != "GET") EXPECT_TRUE(allowedOffline.contains(request.path)) << request.method << " " << request.path;
      }
    }

    // The next start.
    container.reset();
    settle();
    preferences->remove(DataPreferences::kStoragePreferenceLostKey);
    DataPreferences::setLostAt(std::nullopt);
  }
}

}  // namespace
}  // namespace tovra

// The first-run flow as the provider graph wires it, against the development backend: finishing seeds
// the signed-in user's starter rules, sends the answers to the user's row, stores the storage choice,
// marks onboarding completed and starts tracking.
#include "app/providers/onboarding_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/models/tracking_rule.h"
#include "app/providers/onboarding_completed_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/onboarding/onboarding_rule_seeder.h"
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

}  // namespace
}  // namespace tovra

// The sign-in screen's operations as the provider graph wires them, against the development backend: the
// e-mail form's requests reach the graph's backend account, and a finished sign-up stops tracking, empties
// the upload queue and makes the screens read again.
#include "app/providers/auth_view_model.h"

#include <gtest/gtest.h>

#include <string>

#include "app/platform/backend/backend_errors.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/email_link_mark.h"
#include "app/services/auth/supabase_service.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using testing::settle;

constexpr const char* kRedirect = "tovra-test://login-callback";

class AuthViewModelGraphTest : public testing::ProviderGraphTest {
 protected:
  AuthViewModelGraphTest() {
    // A new configuration after a sign-up uses the built-in address: here, this test's backend.
    AppConfig config = AppConfig::builtIn();
    config.supabaseUrl = backend.baseUrl();
    config.supabaseAnonKey = testing::kClientKey;
    AppConfig::replaceForTesting(config);
    configure();
  }

  std::shared_ptr<SupabaseService> account() { return graph().read(supabaseServiceProvider); }
};

TEST_F(AuthViewModelGraphTest, TheFormsRequestsReachTheGraphsBackendAccount) {
  EmailAuthFormController::Backend form = AuthViewModel::formBackendFrom(graph());

  runUntilComplete(form.signUp("ann@example.com", "Secret-123", kRedirect));
  auto signUps = backend.requestsTo("POST", "/auth/v1/signup");
  ASSERT_EQ(signUps.size(), 1u);
  EXPECT_NE(signUps[0].query.find("login-callback"), std::string::npos);
  ASSERT_TRUE(backend.userIdForEmail("ann@example.com").has_value());

  runUntilComplete(account()->signOut());
  EXPECT_THROW(runUntilComplete(form.signIn("ann@example.com", "Wrong-123")), AuthError);
  EXPECT_FALSE(account()->currentUser().has_value());
  runUntilComplete(form.signIn("ann@example.com", "Secret-123"));
  ASSERT_TRUE(account()->currentUser().has_value());
  EXPECT_EQ(account()->currentUser()->email, "ann@example.com");

  // The sign-up signed in at once: no mail, so no link is awaited.
  EmailLinkMark mark(*graph().read(sharedPreferencesProvider));
  EXPECT_FALSE(mark.pending(DateTime::now()));

  runUntilComplete(form.resetPassword("ann@example.com", kRedirect));
  EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/recover").size(), 1u);
  // The reset mail's link may sign this install in, as that account only.
  EXPECT_TRUE(mark.expects("ann@example.com", DateTime::now()));
  EXPECT_FALSE(mark.expects("bob@example.com", DateTime::now()));
}

TEST_F(AuthViewModelGraphTest, ASignUpCompletionStopsTrackingEmptiesTheQueueAndRefreshes) {
  signUp();
  runUntilComplete(graph().read(trackingStateProvider.notifier()).toggleTracking());
  settle();
  ASSERT_TRUE(graph().read(trackingStateProvider));
  seedJob("POST", "/rest/v1/feedback_entries", R"({"id":"x"})");
  ASSERT_FALSE(jobs().empty());
  const int refreshes = graph().read(dashboardRefreshProvider);

  AuthViewModel(AuthViewModel::dependenciesFrom(graph())).signUpCompleted();
  settle();

  EXPECT_FALSE(graph().read(trackingStateProvider));
  EXPECT_TRUE(jobs().empty());
  // Still configured, and what the provider hands out is the configured repository.
  EXPECT_EQ(graph().read(appRepositoryProvider).get(), &AppRepository::instance());
  EXPECT_EQ(graph().read(dashboardRefreshProvider), refreshes + 1);
}

}  // namespace
}  // namespace tovra

// GitHub import against a stand-in GitHub: the one issue listing, pull requests left out, the card ids
// that the two-way sync recognises as linked.
#include "app/services/integrations/github_service.h"

#include <gtest/gtest.h>

#include "tests/services/integrations/task_import_fixture.h"

namespace tovra {
namespace {

using models::ExternalTaskCard;

class GithubServiceTest : public testing::TaskImportTest {
 protected:
  GithubServiceTest() { secrets->values()["github_token"] = "gho_1"; }

  GithubService github{*preferences, secrets, server.baseUrl(), http, &revocations};
};

TEST_F(GithubServiceTest, PullRequestsAreLeftOutAndIssuesAreNamedByRepositoryAndNumber) {
  server.enqueue("GET", "/issues", LoopbackResponse::json(200, R"([
      {"id":11,"number":7,"title":"Crash on start","body":"Stack attached","repository":{"full_name":"octo/app"}},
      {"id":12,"number":8,"title":"Fix crash","repository":{"full_name":"octo/app"},"pull_request":{"url":"x"}},
      {"id":13,"number":9,"title":"Loose","body":"","pull_request":null}])"));
  const std::vector<ExternalTaskCard> cards = runUntilComplete(github.fetchImportableCards());
  EXPECT_EQ(cards, (std::vector<ExternalTaskCard>{
                       {"octo/app#7", "github", "Crash on start", "Stack attached", "octo/app"},
                       {"13", "github", "Loose", std::nullopt, std::nullopt},
                   }));
  ASSERT_EQ(server.requests().size(), 1u);
  const LoopbackRequest& request = server.requests()[0];
  EXPECT_EQ(request.rawQuery, "filter=assigned&state=open");
  EXPECT_EQ(request.header("Authorization"), "Bearer gho_1");
  EXPECT_EQ(request.header("Accept"), "application/vnd.github+json");
  EXPECT_TRUE(request.header("User-Agent").value_or("").starts_with("Tovra/"));
}

TEST_F(GithubServiceTest, ARefusedListingForgetsTheTokenAndConnectStoresTheLogin) {
  preferences->setString("github_username", "octocat");
  server.enqueue("GET", "/issues", LoopbackResponse::json(401, "{}"));
  EXPECT_EQ(failureOf(github.fetchImportableCards()), "TaskImportException(unauthorized): GitHub authorization was revoked");
  EXPECT_FALSE(secrets->values().contains("github_token"));
  EXPECT_EQ(github.connectedAccountName(), std::nullopt);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].providerId, "github");

  server.enqueue("GET", "/user", LoopbackResponse::json(200, R"({"login":"octocat"})"));
  EXPECT_TRUE(runUntilComplete(github.connect("", "gho_2", std::nullopt)));
  EXPECT_EQ(secrets->values()["github_token"], "gho_2");
  EXPECT_EQ(github.connectedAccountName(), "octocat");
}

}  // namespace
}  // namespace tovra

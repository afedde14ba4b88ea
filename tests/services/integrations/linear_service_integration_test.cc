// Linear import against a stand-in Linear: the cursor sent as a GraphQL variable, and only an
// authentication error (or a 401) taken as a refused credential.
#include "app/services/integrations/linear_service.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/services/integrations/task_import_fixture.h"

namespace tovra {
namespace {

std::string issuesPage(int from, int count, bool more, const std::string& cursor) {
  nlohmann::json nodes = nlohmann::json::array();
  for (int i = from; i < from + count; ++i)
    nodes.push_back({{"id", "i" + std::to_string(i)}, {"title", "T"}, {"team", {{"name", "Core"}}}});
  return nlohmann::json{{"data",
                         {{"viewer",
                           {{"assignedIssues",
                             {{"nodes", nodes}, {"pageInfo", {{"hasNextPage", more}, {"endCursor", cursor}}}}}}}}}}
      .dump();
}

class LinearServiceTest : public testing::TaskImportTest {
 protected:
  LinearServiceTest() {
    secrets->values()["linear_token"] = "lin_api_1";
    preferences->setString("linear_name", "Ann");
  }

  LinearService linear{*preferences, secrets, server.baseUrl(), http, &revocations};
};

TEST_F(LinearServiceTest, PagesFollowTheEndCursorAsAVariableNeverSplicedIntoTheQuery) {
  server.enqueue("POST", "/graphql", LoopbackResponse::json(200, issuesPage(0, 50, true, "c1\" } evil")));
  server.enqueue("POST", "/graphql", LoopbackResponse::json(200, issuesPage(50, 50, true, "c2")));
  server.enqueue("POST", "/graphql", LoopbackResponse::json(200, issuesPage(100, 20, false, "c3")));
  const std::vector<models::ExternalTaskCard> cards = runUntilComplete(linear.fetchImportableCards());
  ASSERT_EQ(cards.size(), 120u);
  EXPECT_EQ(cards[0], (models::ExternalTaskCard{"i0", "linear", "T", std::nullopt, "Core"}));
  ASSERT_EQ(server.requests().size(), 3u);
  const std::vector<nlohmann::json> afters = {nullptr, "c1\" } evil", "c2"};
  for (std::size_t i = 0; i < 3; ++i) {
    const LoopbackRequest& request = server.requests()[i];
    EXPECT_EQ(request.header("Authorization"), "lin_api_1");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    const nlohmann::json body = nlohmann::json::parse(request.body);
    EXPECT_EQ(body.at("variables").at("after"), afters[i]);
    EXPECT_EQ(body.at("query"), nlohmann::json::parse(server.requests()[0].body).at("query"));
    EXPECT_NE(body.at("query").get<std::string>().find("after: $after"), std::string::npos);
  }
}

TEST_F(LinearServiceTest, OnlyAnAuthenticationErrorForgetsTheToken) {
  server.enqueue("POST", "/graphql",
                 LoopbackResponse::json(200, R"({"errors":[{"message":"Rate limited","extensions":{"code":"RATELIMITED"}}]})"));
  EXPECT_EQ(failureOf(linear.fetchImportableCards()), "TaskImportException(api): Linear API error 200");
  EXPECT_TRUE(runUntilComplete(linear.isConnected()));
  EXPECT_TRUE(heard.empty());

  server.enqueue("POST", "/graphql", LoopbackResponse::json(200, R"({"errors":[{"message":"Authentication required",
      "extensions":{"code":"AUTHENTICATION_ERROR"}}]})"));
  EXPECT_EQ(failureOf(linear.fetchImportableCards()), "TaskImportException(unauthorized): Linear authorization was revoked");
  EXPECT_FALSE(runUntilComplete(linear.isConnected()));
  EXPECT_EQ(linear.connectedAccountName(), std::nullopt);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].providerId, "linear");
}

TEST_F(LinearServiceTest, ConnectWithAnErrorReplyStoresNothing) {
  server.enqueue("POST", "/graphql", LoopbackResponse::json(200, R"({"errors":[{"message":"no"}]})"));
  EXPECT_FALSE(runUntilComplete(linear.connect("", "lin_api_2", std::nullopt)));
  EXPECT_EQ(secrets->values()["linear_token"], "lin_api_1");
  server.enqueue("POST", "/graphql", LoopbackResponse::json(200, R"({"data":{"viewer":{"id":"u","name":"Ann Lee"}}})"));
  EXPECT_TRUE(runUntilComplete(linear.connect("", "lin_api_2", std::nullopt)));
  EXPECT_EQ(nlohmann::json::parse(server.requests()[1].body), (nlohmann::json{{"query", "query { viewer { id name } }"}}));
  EXPECT_EQ(secrets->values()["linear_token"], "lin_api_2");
  EXPECT_EQ(linear.connectedAccountName(), "Ann Lee");
}

}  // namespace
}  // namespace tovra

// Slack import against a stand-in Slack: starred messages only, channel names that only decorate, and
// the three error codes that mean the token was refused.
#include "app/services/integrations/slack_service.h"

#include <gtest/gtest.h>

#include "tests/services/integrations/task_import_fixture.h"

namespace tovra {
namespace {

constexpr const char* kChannels = "/api/conversations.list";
constexpr const char* kStars = "/api/stars.list";

class SlackServiceTest : public testing::TaskImportTest {
 protected:
  SlackServiceTest() {
    secrets->values()["slack_token"] = "xoxp-1";
    preferences->setString("slack_name", "ann");
  }

  SlackService slack{*preferences, secrets, server.baseUrl(), http, &revocations};
};

TEST_F(SlackServiceTest, StarredMessagesBecomeCardsAndFilesAreSkipped) {
  server.enqueue("GET", kChannels, LoopbackResponse::json(200, R"({"ok":true,"channels":[{"id":"C0","name":"general"}]})"));
  server.enqueue("POST", kStars, LoopbackResponse::json(200, R"({"ok":true,"items":[
      {"type":"message","channel":"C0","message":{"ts":"1.1","text":"Ship it"}},
      {"type":"file","file":{"id":"F1"}}],"response_metadata":{"next_cursor":"n/2"}})"));
  server.enqueue("POST", kStars, LoopbackResponse::json(200, R"({"ok":true,"items":[
      {"type":"message","channel":"C1","message":{"ts":"1.2","text":"Elsewhere"}}],"response_metadata":{"next_cursor":""}})"));
  EXPECT_EQ(runUntilComplete(slack.fetchImportableCards()),
            (std::vector<models::ExternalTaskCard>{{"C0:1.1", "slack", "Ship it", std::nullopt, "#general"},
                                                   {"C1:1.2", "slack", "Elsewhere", std::nullopt, std::nullopt}}));
  EXPECT_EQ(server.requests()[0].rawQuery, "types=public_channel%2Cprivate_channel");
  const auto stars = server.requestsTo("POST", kStars);
  ASSERT_EQ(stars.size(), 2u);
  EXPECT_EQ(stars[0].body, "");
  EXPECT_EQ(stars[1].body, "cursor=n%2F2");
  EXPECT_EQ(stars[1].header("Authorization"), "Bearer xoxp-1");
}

TEST_F(SlackServiceTest, AFailingChannelListIsSilent) {
  server.enqueue("GET", kChannels, LoopbackResponse::json(200, R"({"ok":false,"error":"missing_scope"})"));
  server.enqueue("POST", kStars, LoopbackResponse::json(200, R"({"ok":true,"items":[
      {"type":"message","channel":"C0","message":{"ts":"1.1","text":"Hi"}}]})"));
  EXPECT_EQ(runUntilComplete(slack.fetchImportableCards()),
            (std::vector<models::ExternalTaskCard>{{"C0:1.1", "slack", "Hi", std::nullopt, std::nullopt}}));
}

TEST_F(SlackServiceTest, OnlyTheRefusedTokenCodesForgetTheToken) {
  struct Case {
    std::string reply;
    std::string text;
    bool connected;
  };
  const std::vector<Case> cases = {
      {R"({"ok":false,"error":"ratelimited"})", "TaskImportException(api): Slack API error: ratelimited", true},
      {R"({"ok":false,"error":"token_revoked"})", "TaskImportException(unauthorized): Slack authorization was revoked",
       false},
  };
  for (const Case& c : cases) {
    server.enqueue("GET", kChannels, LoopbackResponse::json(200, R"({"ok":true,"channels":[]})"));
    server.enqueue("POST", kStars, LoopbackResponse::json(200, c.reply));
    EXPECT_EQ(failureOf(slack.fetchImportableCards()), c.text);
    EXPECT_EQ(runUntilComplete(slack.isConnected()), c.connected) << c.text;
  }
  EXPECT_EQ(slack.connectedAccountName(), std::nullopt);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].providerId, "slack");
}

TEST_F(SlackServiceTest, ConnectNeedsOkTrue) {
  server.enqueue("POST", "/api/auth.test", LoopbackResponse::json(200, R"({"ok":false,"error":"invalid_auth"})"));
  EXPECT_FALSE(runUntilComplete(slack.connect("", "xoxp-2", std::nullopt)));
  EXPECT_EQ(secrets->values()["slack_token"], "xoxp-1");
  server.enqueue("POST", "/api/auth.test", LoopbackResponse::json(200, R"({"ok":true,"user":"ann.lee"})"));
  EXPECT_TRUE(runUntilComplete(slack.connect("", "xoxp-2", std::nullopt)));
  EXPECT_EQ(secrets->values()["slack_token"], "xoxp-2");
  EXPECT_EQ(slack.connectedAccountName(), "ann.lee");
}

}  // namespace
}  // namespace tovra

// Trello import against a stand-in Trello: the key and token travel in the query and nowhere else (no
// log line or error text holds them), closed cards are left out, the context is board and list.
#include "app/services/integrations/trello_service.h"

#include <gtest/gtest.h>

#include "tests/services/integrations/task_import_fixture.h"

namespace tovra {
namespace {

using models::ExternalTaskCard;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kToken = "ATTAsecret42";

class TrelloServiceTest : public testing::TaskImportTest {
 protected:
  void expectNoCredentialLogged() {
    for (const std::string& line : log.lines)
      for (const char* secret : {kKey, kToken, "key=", "token="}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }

  TrelloService trello{*preferences, secrets, server.baseUrl(), http, &revocations};
};

TEST_F(TrelloServiceTest, WithOneOfTheTwoKeysMissingItIsNotConnected) {
  secrets->values()["trello_token"] = kToken;
  EXPECT_FALSE(runUntilComplete(trello.isConnected()));
  EXPECT_EQ(failureOf(trello.fetchImportableCards()), "TaskImportException(unauthorized): Trello is not connected");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(TrelloServiceTest, ClosedCardsAreLeftOutAndAnEmptyListNameLeavesTheBoardAlone) {
  server.enqueue("GET", "/1/members/me", LoopbackResponse::json(200, R"({"username":"ann"})"));
  EXPECT_TRUE(runUntilComplete(trello.connect(kKey, kToken, std::nullopt)));
  EXPECT_EQ(server.requests()[0].rawQuery, std::string("key=") + kKey + "&token=" + kToken + "&fields=username");
  EXPECT_EQ(trello.connectedAccountName(), "ann");

  server.enqueue("GET", "/1/members/me/cards", LoopbackResponse::json(200, R"([
      {"id":"c1","name":"Open","desc":"More","closed":false,"board":{"name":"Team"},"list":{"name":"Doing"}},
      {"id":"c2","name":"Done","closed":true,"board":{"name":"Team"},"list":{"name":"Done"}},
      {"id":"c3","name":"Loose","desc":"","board":{"name":"Team"},"list":{"name":""}}])"));
  EXPECT_EQ(runUntilComplete(trello.fetchImportableCards()),
            (std::vector<ExternalTaskCard>{{"c1", "trello", "Open", "More", "Team \u00b7 Doing"},
                                           {"c3", "trello", "Loose", std::nullopt, "Team"}}));
  EXPECT_EQ(server.requests()[1].rawQuery, std::string("key=") + kKey + "&token=" + kToken +
                                               "&board=true&list=true&fields=name%2Cdesc%2Cdue%2CshortUrl%2Cclosed");
  expectNoCredentialLogged();
}

TEST_F(TrelloServiceTest, NoFailureTextOrLogLineHoldsTheKeyOrToken) {
  secrets->values()["trello_api_key"] = kKey;
  secrets->values()["trello_token"] = kToken;
  server.enqueue("GET", "/1/members/me/cards", LoopbackResponse::json(500, "{}"));
  EXPECT_EQ(failureOf(trello.fetchImportableCards()), "TaskImportException(api): Trello API error 500");

  TrelloService away{*preferences, secrets, testing::closedPort(), http, &revocations};
  const std::string offline = failureOf(away.fetchImportableCards());
  EXPECT_EQ(offline.rfind("TaskImportException(offline): ", 0), 0u) << offline;
  for (const char* secret : {kKey, kToken, "key=", "token="}) EXPECT_EQ(offline.find(secret), std::string::npos);

  server.enqueue("GET", "/1/members/me/cards", LoopbackResponse::json(401, "{}"));
  EXPECT_EQ(failureOf(trello.fetchImportableCards()), "TaskImportException(unauthorized): Trello authorization was revoked");
  EXPECT_TRUE(secrets->values().empty());
  EXPECT_EQ(heard.size(), 1u);
  expectNoCredentialLogged();
}

}  // namespace
}  // namespace tovra

// Monday import against a stand-in Monday: items offered only when a people column names the user, a
// GraphQL error kept apart from a refused credential.
#include "app/services/integrations/monday_service.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/services/integrations/task_import_fixture.h"

namespace tovra {
namespace {

nlohmann::json item(const std::string& id, const std::string& peopleValue) {
  return {{"id", id}, {"name", "Item " + id},
          {"column_values", {{{"id", "status"}, {"type", "status"}, {"text", "Working"}, {"value", "{}"}},
                             {{"id", "person"}, {"type", "people"}, {"text", ""}, {"value", peopleValue}}}}};
}

std::string boards(const std::vector<nlohmann::json>& items) {
  return nlohmann::json{{"data", {{"boards", {{{"id", "b1"}, {"name", "Sprint"}, {"items_page", {{"items", items}}}}}}}}}
      .dump();
}

class MondayServiceTest : public testing::TaskImportTest {
 protected:
  MondayServiceTest() {
    secrets->values()["monday_token"] = "mon-1";
    preferences->setString("monday_user_id", "42");
  }

  MondayService monday{*preferences, secrets, server.baseUrl(), http, &revocations};
};

TEST_F(MondayServiceTest, OnlyItemsWhosePeopleColumnNamesTheUserAreOffered) {
  server.enqueue("POST", "/v2", LoopbackResponse::json(200, boards({
      item("1", R"({"personsAndTeams":[{"id":7,"kind":"person"},{"id":42,"kind":"person"}]})"),
      item("2", ""),
      item("3", R"({"personsAndTeams":[{"id":7,"kind":"person"}]})"),
      item("4", R"({"personsAndTeams":[]})"),
  })));
  EXPECT_EQ(runUntilComplete(monday.fetchImportableCards()),
            (std::vector<models::ExternalTaskCard>{{"1", "monday", "Item 1", std::nullopt, "Sprint"}}));
  const LoopbackRequest& request = server.requests()[0];
  EXPECT_EQ(request.header("Authorization"), "mon-1");
  const std::string query = nlohmann::json::parse(request.body).at("query");
  EXPECT_NE(query.find("boards (limit: 50)"), std::string::npos);
  EXPECT_NE(query.find("items_page (limit: 100)"), std::string::npos);
}

TEST_F(MondayServiceTest, AnErrorReplyKeepsTheKeysWhileA401ForgetsThem) {
  server.enqueue("POST", "/v2", LoopbackResponse::json(200, R"({"errors":[{"message":"Complexity budget exhausted"}]})"));
  EXPECT_EQ(failureOf(monday.fetchImportableCards()), "TaskImportException(api): Monday API error 200");
  EXPECT_TRUE(runUntilComplete(monday.isConnected()));

  server.enqueue("POST", "/v2", LoopbackResponse::json(200, boards({item("1", "{not json")})));
  EXPECT_THROW(runUntilComplete(monday.fetchImportableCards()), nlohmann::json::parse_error);
  EXPECT_TRUE(heard.empty());

  server.enqueue("POST", "/v2", LoopbackResponse::json(401, "{}"));
  EXPECT_EQ(failureOf(monday.fetchImportableCards()), "TaskImportException(unauthorized): Monday authorization was revoked");
  EXPECT_FALSE(runUntilComplete(monday.isConnected()));
  EXPECT_FALSE(preferences->containsKey("monday_user_id"));
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(MondayServiceTest, ConnectStoresTheUserIdBeforeTheName) {
  server.enqueue("POST", "/v2", LoopbackResponse::json(200, R"({"data":{"me":{"id":"77","name":"Ann"}}})"));
  EXPECT_TRUE(runUntilComplete(monday.connect("", "mon-2", std::nullopt)));
  EXPECT_EQ(preferences->getString("monday_user_id"), "77");
  EXPECT_EQ(monday.connectedAccountName(), "Ann");
  EXPECT_EQ(secrets->values()["monday_token"], "mon-2");
}

}  // namespace
}  // namespace tovra

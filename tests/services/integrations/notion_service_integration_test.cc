// Notion import against a stand-in Notion: the shared databases found by search, every page of each
// read in order, the database id encoded in the path, only the search able to revoke.
#include "app/services/integrations/notion_service.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/services/integrations/task_import_fixture.h"

namespace tovra {
namespace {

std::string page(const std::string& id, const std::string& title) {
  return R"({"id":")" + id + R"(","properties":{"Due":{"type":"date"},"Name":{"type":"title","title":[)" + title + "]}}}";
}

class NotionServiceTest : public testing::TaskImportTest {
 protected:
  NotionServiceTest() { secrets->values()["notion_token"] = "secret_1"; }

  NotionService notion{*preferences, secrets, server.baseUrl(), http, &revocations};
};

TEST_F(NotionServiceTest, DatabasesAreReadInOrderEachCardCarryingItsDatabaseTitle) {
  server.enqueue("POST", "/v1/search", LoopbackResponse::json(200, R"({"results":[
      {"id":"db?1","title":[{"plain_text":"Road"},{"plain_text":"map"}]}],"has_more":true,"next_cursor":"s2"})"));
  server.enqueue("POST", "/v1/search", LoopbackResponse::json(200, R"({"results":[{"id":"db2","title":[]}],"has_more":false})"));
  server.enqueue("POST", "/v1/databases/db?1/query",
                 LoopbackResponse::json(200, R"({"results":[)" + page("p1", R"({"plain_text":"Ship "},{"plain_text":"it"})") +
                                                 R"(],"has_more":true,"next_cursor":"q2"})"));
  server.enqueue("POST", "/v1/databases/db?1/query",
                 LoopbackResponse::json(200, R"({"results":[)" + page("p2", R"({"href":null})") + R"(],"has_more":false})"));
  server.enqueue("POST", "/v1/databases/db2/query",
                 LoopbackResponse::json(200, R"({"results":[{"id":"p3","properties":{}}],"has_more":false})"));
  EXPECT_EQ(runUntilComplete(notion.fetchImportableCards()),
            (std::vector<models::ExternalTaskCard>{{"p1", "notion", "Ship it", std::nullopt, "Roadmap"},
                                                   {"p2", "notion", "", std::nullopt, "Roadmap"},
                                                   {"p3", "notion", "", std::nullopt, std::nullopt}}));
  const auto& requests = server.requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(nlohmann::json::parse(requests[0].body),
            (nlohmann::json{{"filter", {{"value", "database"}, {"property", "object"}}}}));
  EXPECT_EQ(nlohmann::json::parse(requests[1].body).at("start_cursor"), "s2");
  EXPECT_EQ(requests[2].body, "{}");
  EXPECT_EQ(nlohmann::json::parse(requests[3].body), (nlohmann::json{{"start_cursor", "q2"}}));
  EXPECT_EQ(requests[2].rawQuery, "");  // the id's "?" went encoded, inside the path
  EXPECT_EQ(requests[0].header("Notion-Version"), "2022-06-28");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer secret_1");
}

TEST_F(NotionServiceTest, ARefusedDatabaseQueryIsAnApiErrorAndKeepsTheToken) {
  server.enqueue("POST", "/v1/search", LoopbackResponse::json(200, R"({"results":[{"id":"db1"}],"has_more":false})"));
  server.enqueue("POST", "/v1/databases/db1/query", LoopbackResponse::json(401, "{}"));
  EXPECT_EQ(failureOf(notion.fetchImportableCards()), "TaskImportException(api): Notion API error 401");
  EXPECT_TRUE(runUntilComplete(notion.isConnected()));

  server.enqueue("POST", "/v1/search", LoopbackResponse::json(401, "{}"));
  EXPECT_EQ(failureOf(notion.fetchImportableCards()), "TaskImportException(unauthorized): Notion authorization was revoked");
  EXPECT_FALSE(runUntilComplete(notion.isConnected()));
  EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
}  // namespace tovra

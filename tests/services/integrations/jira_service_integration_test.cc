// Jira import against a stand-in Jira site: the site checked before a credential goes to it, every
// search page read by its offset, and a refusal on any page taken as a revoked credential.
#include "app/services/integrations/jira_service.h"

#include <gtest/gtest.h>

#include "tests/services/integrations/task_import_fixture.h"

namespace tovra {
namespace {

using models::ExternalTaskCard;

constexpr const char* kSearch = "/rest/api/3/search";

std::string issuesPage(int from, int count, int total) {
  std::string issues;
  for (int i = from; i < from + count; ++i)
    issues += std::string(issues.empty() ? "" : ",") + R"({"id":")" + std::to_string(i) + R"(","fields":{"summary":"S)" +
              std::to_string(i) + R"("}})";
  return R"({"total":)" + std::to_string(total) + R"(,"issues":[)" + issues + "]}";
}

class JiraServiceTest : public testing::TaskImportTest {
 protected:
  void connected() {
    preferences->setString("jira_site_url", server.baseUrl());
    preferences->setString("jira_email", "ann@example.com");
    preferences->setString("jira_name", "Ann");
    secrets->values()["jira_token"] = "atl-1";
  }

  JiraService jira{*preferences, secrets, http, &revocations};
};

TEST_F(JiraServiceTest, OnlyAnHttpsSiteOrTheLoopbackHostGetsTheCredential) {
  struct Case {
    std::string entered;
    std::optional<std::string> site;
  };
  const std::vector<Case> cases = {
      {"https://x.atlassian.net/", "https://x.atlassian.net"},
      {"https://x.atlassian.net//", "https://x.atlassian.net/"},
      {"http://jira.example", std::nullopt},
      {"http://127.0.0.1.evil.example", std::nullopt},
      {"http://127.0.0.1@evil.example", std::nullopt},
      {"jira.example", std::nullopt},
      {"", std::nullopt},
      {"/", std::nullopt},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
  };
  for (const Case& c : cases) EXPECT_EQ(JiraService::siteForCredential(c.entered), c.site) << c.entered;

  EXPECT_FALSE(runUntilComplete(jira.connect("ann@example.com", "atl-1", "http://jira.example")));
  EXPECT_FALSE(runUntilComplete(jira.connect("ann@example.com", "atl-1", std::nullopt)));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(JiraServiceTest, ConnectSendsBasicCredentialsAndStoresTheSiteWithoutItsTrailingSlash) {
  server.enqueue("GET", "/rest/api/3/myself", LoopbackResponse::json(200, R"({"displayName":"Ann Lee"})"));
  EXPECT_TRUE(runUntilComplete(jira.connect("ann@example.com", "atl-1", server.baseUrl() + "/")));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Authorization"), "Basic YW5uQGV4YW1wbGUuY29tOmF0bC0x");
  EXPECT_EQ(server.requests()[0].header("Accept"), "application/json");
  EXPECT_EQ(preferences->getString("jira_site_url"), server.baseUrl());
  EXPECT_EQ(preferences->getString("jira_email"), "ann@example.com");
  EXPECT_EQ(secrets->values()["jira_token"], "atl-1");
  EXPECT_EQ(jira.connectedAccountName(), "Ann Lee");
}

TEST_F(JiraServiceTest, EverySearchPageIsReadByItsOffsetAndAnEmptyPageEndsTheReading) {
  connected();
  server.enqueue("GET", kSearch, LoopbackResponse::json(200, issuesPage(0, 50, 120)));
  server.enqueue("GET", kSearch, LoopbackResponse::json(200, issuesPage(50, 50, 120)));
  server.enqueue("GET", kSearch, LoopbackResponse::json(200, issuesPage(100, 20, 120)));
  EXPECT_EQ(runUntilComplete(jira.fetchImportableCards()).size(), 120u);
  const auto pages = server.requestsTo("GET", kSearch);
  ASSERT_EQ(pages.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(pages[i].rawQuery, "jql=assignee%3DcurrentUser%28%29%20AND%20resolution%3DUnresolved&startAt=" +
                                     std::to_string(i * 50) + "&fields=summary%2Cdescription%2Cduedate%2Cproject");

  server.clearRequests();
  server.enqueue("GET", kSearch, LoopbackResponse::json(200, R"({"total":500,"issues":[
      {"id":"1","fields":{"summary":"Text","description":"Plain","project":{"name":"Ops"}}},
      {"id":"2","fields":{"description":{"type":"doc","content":[]},"project":{"name":""}}},
      {"id":"3"}]})"));
  server.enqueue("GET", kSearch, LoopbackResponse::json(200, R"({"total":500,"issues":[]})"));
  EXPECT_EQ(runUntilComplete(jira.fetchImportableCards()), (std::vector<ExternalTaskCard>{
                                                               {"1", "jira", "Text", "Plain", "Ops"},
                                                               {"2", "jira", "", std::nullopt, std::nullopt},
                                                               {"3", "jira", "", std::nullopt, std::nullopt},
                                                           }));
  EXPECT_EQ(server.requestsTo("GET", kSearch).size(), 2u);
}

TEST_F(JiraServiceTest, ARefusalOnALaterPageForgetsEveryKeyInOrder) {
  connected();
  server.enqueue("GET", kSearch, LoopbackResponse::json(200, issuesPage(0, 50, 120)));
  server.enqueue("GET", kSearch, LoopbackResponse::json(401, "{}"));
  EXPECT_EQ(failureOf(jira.fetchImportableCards()), "TaskImportException(unauthorized): Jira authorization was revoked");
  EXPECT_FALSE(runUntilComplete(jira.isConnected()));
  for (const char* key : {"jira_site_url", "jira_email", "jira_name"}) EXPECT_FALSE(preferences->containsKey(key));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].providerId, "jira");
  EXPECT_EQ(failureOf(jira.fetchImportableCards()), "TaskImportException(unauthorized): Jira is not connected");
}

TEST_F(JiraServiceTest, AStoredSiteInClearTextIsNeverSentTheCredential) {
  connected();
  preferences->setString("jira_site_url", "http://jira.example");
  EXPECT_EQ(failureOf(jira.fetchImportableCards()), "TaskImportException(unauthorized): Jira is not connected");
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace tovra

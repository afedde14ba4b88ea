// The Gmail accounts against a stand-in Google (Gmail and token hosts): starred messages as cards, the
// token sent as stored until a 401, and the message id kept inside its path segment.
#include "app/services/integrations/gmail_multi_account_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/when_all.h"
#include "app/core/http/http_client.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/gmail_account_store.h"
#include "app/services/integrations/integration_revocations.h"
#include "app/services/integrations/task_import_exception.h"
#include "tests/support/async_helpers.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/program_run.h"
#include "tests/support/rotating_token_endpoint.h"
#include "tests/support/stand_in_server.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::ExternalTaskCard;
using testing::StandInServer;

constexpr const char* kMessages = "/gmail/v1/users/me/messages";

class GmailServiceTest : public ::testing::Test {
 protected:
  std::vector<ExternalTaskCard> fetch() { return runUntilComplete(service.fetchImportableCards(accountId)); }

  VirtualScheduler scheduler{DateTime::utc(2024, 3, 10, 8).microsecondsSinceEpoch()};
  ScopedScheduler scoped{scheduler};
  testing::LogCapture log;
  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::shared_ptr<testing::FakeCredentialStore> credentials = std::make_shared<testing::FakeCredentialStore>();
  GmailAccountStore store{*preferences, credentials};
  StandInServer google;
  IntegrationRevocations revocations;
  std::vector<IntegrationRevocation> heard;
  Stream<IntegrationRevocation>::Subscription listening =
      revocations.listen([this](const IntegrationRevocation& r) { heard.push_back(r); });
  GmailMultiAccountService service{store,
                                   GoogleOAuthClient{"client-id", "client-secret", google.baseUrl(), google.baseUrl()},
                                   GmailMultiAccountService::Hosts{google.baseUrl(), google.baseUrl()},
                                   std::make_shared<HttpClient>(), &revocations};
  // Long expired: Gmail sends it anyway.
  std::string accountId =
      runUntilComplete(store.addAccount("ya29.stored", "ada@example.com", -60, std::string("1//refresh"))).id;
};

TEST_F(GmailServiceTest, StarredMessagesBecomeCardsAcrossPagesWithTheIdEncodedInThePath) {
  // Sent raw, "?c" would start the query and the path would end at "/a/b".
  google.enqueue("GET", kMessages,
                 LoopbackResponse::json(200, R"({"messages":[{"id":"a/b?c"},{"id":"m2"}],"nextPageToken":"n"})"));
  google.enqueue("GET", kMessages, LoopbackResponse::json(200, R"({"resultSizeEstimate":0})"));
  google.on("GET", std::string(kMessages) + "/a/b?c", [](const LoopbackRequest&) {
    return LoopbackResponse::json(
        200, R"({"id":"a/b?c","snippet":"see you","payload":{"headers":[{"name":"Subject","value":"Lunch"}]}})");
  });
  google.on("GET", std::string(kMessages) + "/m2",
            [](const LoopbackRequest&) { return LoopbackResponse::json(200, R"({"id":"m2"})"); });

  EXPECT_EQ(fetch(), (std::vector<ExternalTaskCard>{{"a/b?c", "gmail", "Lunch", "see you", std::nullopt},
                                                    {"m2", "gmail", "", std::nullopt, std::nullopt}}));
  const auto& sent = google.requests();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].rawQuery, "q=is%3Astarred&maxResults=50");
  EXPECT_EQ(sent[1].rawQuery, "format=metadata&metadataHeaders=Subject");
  EXPECT_EQ(sent[3].rawQuery, "q=is%3Astarred&maxResults=50&pageToken=n");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer ya29.stored") << "the stored token, expired or not";

}

// ".." would be folded into the parent path, so no request can name it; an entry without a string id
// names nothing either. Each is skipped alone and the rest of the list still arrives.
TEST_F(GmailServiceTest, AnEntryNoRequestCanNameIsSkippedWithoutLosingTheList) {
  google.enqueue("GET", kMessages,
                 LoopbackResponse::json(200, R"({"messages":[{"id":".."},{"id":"m2"},{"id":7},{"id":"."}]})"));
  google.on("GET", std::string(kMessages) + "/m2",
            [](const LoopbackRequest&) { return LoopbackResponse::json(200, R"({"id":"m2"})"); });

  EXPECT_EQ(fetch(), (std::vector<ExternalTaskCard>{{"m2", "gmail", "", std::nullopt, std::nullopt}}));
  EXPECT_EQ(google.requests().size(), 2u) << "only the list and m2 are requested";
  EXPECT_EQ(log.matching("Skipped a starred message").size(), 3u);
}

TEST_F(GmailServiceTest, NoMessagesArrayIsAnEmptyList) {
  google.enqueue("GET", kMessages, LoopbackResponse::json(200, R"({"resultSizeEstimate":0})"));
  EXPECT_TRUE(fetch().empty());
}

TEST_F(GmailServiceTest, A401BringsOneRefreshAndOneRetryAndOnlyARefusedGrantForgets) {
  google.enqueue("GET", kMessages, LoopbackResponse::json(401, "{}"));
  google.enqueue("POST", "/token", LoopbackResponse::json(200, R"({"access_token":"ya29.new","expires_in":60})"));
  google.enqueue("GET", kMessages, LoopbackResponse::json(200, "{}"));
  EXPECT_TRUE(fetch().empty());
  ASSERT_EQ(google.requests().size(), 3u);
  EXPECT_EQ(google.requests()[2].header("Authorization"), "Bearer ya29.new");
  EXPECT_EQ(runUntilComplete(store.accessToken(accountId)), "ya29.new");
  EXPECT_EQ(runUntilComplete(store.refreshToken(accountId)), "1//refresh");

  google.enqueue("GET", kMessages, LoopbackResponse::json(401, "{}"));
  google.enqueue("POST", "/token", LoopbackResponse::json(502, "{}"));
  auto failure = testing::thrown<TaskImportException>(service.fetchImportableCards(accountId));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->toString(), "TaskImportException(api): Gmail API error 502");
  EXPECT_EQ(store.listAccounts().size(), 1u);

  google.enqueue("GET", kMessages, LoopbackResponse::json(401, "{}"));
  google.enqueue("POST", "/token", LoopbackResponse::json(400, R"({"error":"invalid_grant"})"));
  failure = testing::thrown<TaskImportException>(service.fetchImportableCards(accountId));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->toString(), "TaskImportException(unauthorized): Gmail authorization was revoked");
  EXPECT_TRUE(store.listAccounts().empty());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].providerId, "gmail");

  failure = testing::thrown<TaskImportException>(service.fetchImportableCards(accountId));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->toString(), "TaskImportException(unauthorized): Gmail account is not connected");
  for (const auto& line : log.lines)
    for (const char* secret : {"ya29", "1//refresh", "client-secret"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

Task<void> readCards(GmailMultiAccountService* service, std::string accountId, int* succeeded) {
  const Captured<std::vector<ExternalTaskCard>> read = co_await captureFailure(service->fetchImportableCards(accountId));
  if (!read.failure) ++*succeeded;
}

Task<void> readAll(std::vector<Task<void>> reads, bool* finished) {
  co_await whenAll(std::move(reads));
  *finished = true;
}

// Reads of one account that meet a 401 together refresh once: where Google rotates refresh tokens, one
// sent twice is refused and would forget the account.
TEST_F(GmailServiceTest, ConcurrentReadsThatMeetA401ShareOneRefresh) {
  testing::RotatingTokenEndpoint tokens("1//refresh");
  google.on("GET", kMessages, [tokens](const LoopbackRequest& request) {
    return tokens.authorizes(request) ? LoopbackResponse::json(200, "{}") : LoopbackResponse::json(401, "{}");
  });
  // The first refresh is held until both reads have been answered 401, so that they meet it together.
  google.hang("POST", "/token");

  int succeeded = 0;
  bool finished = false;
  std::vector<Task<void>> reads;
  for (int i = 0; i < 2; ++i) reads.push_back(readCards(&service, accountId, &succeeded));
  spawn(readAll(std::move(reads), &finished), "test reads");
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return google.requestsTo("GET", kMessages).size() == 2 && !google.requestsTo("POST", "/token").empty(); },
      10));
  google.release("POST", "/token", tokens.answer(google.requestsTo("POST", "/token")[0]));
  tokens.serve(google, "/token");
  while (!finished) detail::pumpOnce();

  EXPECT_EQ(succeeded, 2);
  int sentTwice = 0;
  std::set<std::string> sent;
  for (const LoopbackRequest& refresh : google.requestsTo("POST", "/token"))
    if (!sent.insert(refresh.body).second) ++sentTwice;
  EXPECT_EQ(sentTwice, 0) << "a refresh token is sent once";
  EXPECT_EQ(runUntilComplete(store.refreshToken(accountId)), tokens.refreshToken());
  EXPECT_EQ(store.listAccounts().size(), 1u);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace tovra

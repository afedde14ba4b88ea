// The sync request routine: a failed status and a missing answer are values, told apart.
#include "app/services/integrations/sync_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/core/async/run_until_complete.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

SyncResponse get(const std::string& url) {
  HttpRequest request{.method = "GET", .url = url};
  return runUntilComplete(sendSyncRequest(std::make_shared<HttpClient>(), std::move(request)));
}

TEST(SyncRequest, AFailedStatusIsAFailureWithItsCodeAndAClosedPortIsNoResponse) {
  std::string closedUrl;
  {
    testing::StandInServer gone;
    closedUrl = gone.baseUrl() + "/items";
  }
  testing::StandInServer server;
  server.enqueue("GET", "/items", LoopbackResponse::json(500, R"({"token":"x"})"));
  server.enqueue("GET", "/items", LoopbackResponse::json(200, "[]"));

  const SyncResponse failed = get(server.baseUrl() + "/items");
  const SyncResponse ok = get(server.baseUrl() + "/items");
  const SyncResponse absent = get(closedUrl);

  EXPECT_FALSE(failed.succeeded());
  EXPECT_EQ(failed.failureReason(), "status 500");
  EXPECT_TRUE(ok.succeeded());
  EXPECT_EQ(ok.response->body, "[]");
  EXPECT_FALSE(absent.response.has_value());
  EXPECT_EQ(absent.failureReason(), "no response");
}

}  // namespace
}  // namespace tovra

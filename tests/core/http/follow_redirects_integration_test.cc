// Redirects the client follows hop by hop: the method a redirect asks for, and credentials only on their
// origin.
#include "app/core/http/follow_redirects.h"

#include <gtest/gtest.h>

#include "app/core/async/run_until_complete.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using testing::StandInServer;

LoopbackResponse redirect(int status, const std::string& location) {
  return LoopbackResponse{status, {{"Location", location}, {"Content-Type", "text/plain"}}, "moved"};
}

HttpRequest authorizedPost(const std::string& url) {
  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"Authorization", "Bearer tok"}, {"Content-Type", "application/json"}};
  request.body = R"({"a":1})";
  return request;
}

TEST(FollowRedirects, KeepsOrDropsMethodBodyAndCredentialsAsTheRedirectSays) {
  struct Case {
    int status;
    bool toOtherOrigin;
    const char* method;  // of the second request
    bool keepsBody;
    bool keepsToken;
  };
  const Case cases[] = {
      {303, false, "GET", false, true},
      {302, false, "GET", false, true},
      {307, false, "POST", true, true},
      {308, true, "POST", true, false},
      {301, true, "GET", false, false},
  };
  auto http = std::make_shared<HttpClient>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    StandInServer origin;
    StandInServer other;
    StandInServer& target = c.toOtherOrigin ? other : origin;
    origin.enqueue("POST", "/start", redirect(c.status, (c.toOtherOrigin ? other.baseUrl() : std::string()) + "/next?x=1"));
    target.enqueue(c.method, "/next", LoopbackResponse::text(200, "arrived"));

    const HttpResponse response = runUntilComplete(http->send(authorizedPost(origin.baseUrl() + "/start")));
    EXPECT_EQ(response.body, "arrived");
    ASSERT_EQ(target.requestsTo(c.method, "/next").size(), 1u);
    const LoopbackRequest arrived = target.requestsTo(c.method, "/next")[0];
    EXPECT_EQ(arrived.body.empty(), !c.keepsBody);
    EXPECT_EQ(arrived.header("Authorization").has_value(), c.keepsToken);
  }
}

TEST(FollowRedirects, StopsAtTheLimitWithTheRedirectItself) {
  StandInServer server;
  server.on("GET", "/loop", [](const LoopbackRequest&) { return redirect(302, "/loop"); });
  HttpRequest request;
  request.url = server.baseUrl() + "/loop";
  request.maxRedirects = 3;
  const HttpResponse response = runUntilComplete(HttpClient().send(request));
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST(SameOrigin, ComparesSchemeHostAndPort) {
  EXPECT_TRUE(sameOrigin("https://graph.example.com/v1.0/me", "https://GRAPH.example.com:443/next?x"));
  EXPECT_FALSE(sameOrigin("https://graph.example.com/", "http://graph.example.com/"));
  EXPECT_FALSE(sameOrigin("http://127.0.0.1:80/", "http://127.0.0.1:81/"));
  EXPECT_FALSE(sameOrigin("https://graph.example.com/", "https://graph.example.com.evil.test/"));
  EXPECT_FALSE(sameOrigin("https://graph.example.com/", "not a url"));
}

}  // namespace
}  // namespace tovra

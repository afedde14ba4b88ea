#include <gtest/gtest.h>

#include <string>

#include "app/platform/backend/authenticated_http_client.h"

namespace tovra {
namespace {

HttpRequest request(std::string method, std::string path, std::string body, std::string contentType = "application/json") {
  HttpRequest r;
  r.method = std::move(method);
  r.url = "http://127.0.0.1:54321" + path;
  r.headers = {{"Content-Type", std::move(contentType)}, {"Prefer", "return=representation"}};
  r.body = std::move(body);
  return r;
}

TEST(OmitNullTimestamps, DropsNullTimeStampsOfRestPostsOnly) {
  struct Case {
    const char* method;
    const char* path;
    const char* body;
    const char* want;
  };
  const Case cases[] = {
      // Only the null entries go; the rest keep their order.
      {"POST", "/rest/v1/tracking_rules?on_conflict=id", R"({"id":"r1","created_at":null,"updated_at":"2026-03-05T10:00:00.000"})",
       R"({"id":"r1","updated_at":"2026-03-05T10:00:00.000"})"},
      {"POST", "/rest/v1/tracking_rules", R"({"updated_at":null,"z":1,"created_at":null,"a":2})", R"({"z":1,"a":2})"},
      // Unchanged: nothing null, a function call, another method, an array, not JSON, no body.
      {"POST", "/rest/v1/tasks", R"({"id":"t","created_at":"2026-03-05T10:00:00.000"})", nullptr},
      {"POST", "/rest/v1/tasks", R"({"id":"t","title":null})", nullptr},
      {"POST", "/rest/v1/rpc/do_thing", R"({"created_at":null})", nullptr},
      {"PATCH", "/rest/v1/tasks", R"({"created_at":null})", nullptr},
      {"PUT", "/rest/v1/tasks", R"({"created_at":null})", nullptr},
      {"POST", "/rest/v1/tasks", R"([{"created_at":null}])", nullptr},
      {"POST", "/rest/v1/tasks", R"({"created_at":null)", nullptr},
      {"POST", "/functions/v1/x", R"({"created_at":null})", nullptr},
      {"POST", "/auth/v1/signup", R"({"created_at":null})", nullptr},
      {"POST", "/rest/v1/tasks", "", nullptr},
  };
  for (const auto& c : cases) {
    HttpRequest in = request(c.method, c.path, c.body);
    HttpRequest out = omitNullTimestamps(in);
    EXPECT_EQ(out.body, c.want ? c.want : c.body) << c.method << " " << c.path << " " << c.body;
    EXPECT_EQ(out.method, in.method);
    EXPECT_EQ(out.url, in.url);
    EXPECT_EQ(out.headers, in.headers);
  }
}

TEST(OmitNullTimestamps, KeepsTheBodysCharset) {
  // "é" in Latin-1 is one byte, 0xE9.
  HttpRequest latin1 = request("POST", "/rest/v1/tasks", "{\"title\":\"caf\xE9\",\"created_at\":null}",
                               "application/json; charset=iso-8859-1");
  EXPECT_EQ(omitNullTimestamps(latin1).body, "{\"title\":\"caf\xE9\"}");

  HttpRequest ascii = request("POST", "/rest/v1/tasks", "{\"title\":\"caf\\u00e9\",\"created_at\":null}",
                              "application/json; charset=us-ascii");
  EXPECT_EQ(omitNullTimestamps(ascii).body, "{\"title\":\"caf\\u00e9\"}");

  HttpRequest utf8 = request("POST", "/rest/v1/tasks", "{\"title\":\"caf\xC3\xA9\",\"created_at\":null}");
  EXPECT_EQ(omitNullTimestamps(utf8).body, "{\"title\":\"caf\xC3\xA9\"}");
}

TEST(ErrorBodyForLog, ShowsOnlyTheErrorFields) {
  struct Case {
    const char* body;
    const char* want;
  };
  const Case cases[] = {
      {R"({"code":"23505","details":"Key (id)=(x) exists","message":"duplicate key","access_token":"tok"})",
       R"({"code":"23505","message":"duplicate key"})"},
      {R"({"error":"invalid_grant","error_description":"Invalid Refresh Token","refresh_token":"r"})",
       R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})"},
      {R"({"session":{"access_token":"tok"}})", "[34 bytes not shown]"},
      {"<html>Bearer tok</html>", "[23 bytes not shown]"},
      {"", "[0 bytes not shown]"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorBodyForLog(c.body), c.want) << c.body;
}

}  // namespace
}  // namespace tovra

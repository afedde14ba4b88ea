#include "app/core/http/url.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/core/http/https_url.h"
#include "app/core/http/path_segment.h"

namespace tovra {
namespace {

// "." and ".." are folded into the parent path by URL parsers: an outside id of that form would send the
// request to another resource.
TEST(Url, APathSegmentKeepsAnIdInItsSegmentAndRefusesDotIds) {
  struct Case { const char* id; const char* segment; };
  const Case cases[] = {
      {"a/b c", "a%2Fb%20c"}, {"...", "..."}, {".a", ".a"}, {"a..", "a.."}, {"%2E%2E", "%252E%252E"}, {"42", "42"},
  };
  for (const auto& c : cases) EXPECT_EQ(encodePathSegment(c.id), c.segment) << c.id;
  for (const char* id : {".", ".."}) EXPECT_THROW(encodePathSegment(id), std::invalid_argument) << id;
}

TEST(Url, OnlyHttpsAddressesWithAHostCountAsHttps) {
  struct Case { const char* url; bool https; };
  const Case cases[] = {
      {"https://github.com/login/device", true},
      {"HTTPS://github.com/login/device", true},
      {"http://github.com/login/device", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https:///path", false},
      {"https:github.com", false},
      {"", false},
      {"/login/device", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isHttpsUrl(c.url), c.https) << c.url;
}

TEST(Url, EncodesAndDecodesComponents) {
  struct Case { const char* raw; const char* encoded; };
  const Case cases[] = {
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {"a b", "a%20b"},
      {"a+b&c=d/e?f#g", "a%2Bb%26c%3Dd%2Fe%3Ff%23g"},
      {"ü", "%C3%BC"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodeUriComponent(c.raw), c.encoded) << c.raw;
    EXPECT_EQ(decodeUriComponent(c.encoded), c.raw) << c.encoded;
  }
  // Broken escapes stay as written; "+" is a blank only in form encoding.
  EXPECT_EQ(decodeUriComponent("100%"), "100%");
  EXPECT_EQ(decodeUriComponent("%zz%4"), "%zz%4");
  EXPECT_EQ(decodeUriComponent("a+b"), "a+b");
  EXPECT_EQ(decodeUriComponent("a+b", true), "a b");
}

TEST(Url, QueriesKeepTheirOrderBothWays) {
  const QueryParameters params = {{"q", "a b&c"}, {"empty", ""}, {"q", "second"}};
  EXPECT_EQ(buildQuery(params), "q=a%20b%26c&empty=&q=second");
  EXPECT_EQ(parseQuery(buildQuery(params)), params);
  EXPECT_EQ(parseQuery("code=4%2F0Ab&state=x+y&flag&&"),
            (QueryParameters{{"code", "4/0Ab"}, {"state", "x y"}, {"flag", ""}}));
  EXPECT_TRUE(parseQuery("").empty());
}

TEST(Url, AppendsAQueryWhereItBelongs) {
  struct Case { const char* url; const char* want; };
  const Case cases[] = {
      {"https://api.example.com/v1/items", "https://api.example.com/v1/items?a=1&b=x%20y"},
      {"https://api.example.com/v1/items?page=2", "https://api.example.com/v1/items?page=2&a=1&b=x%20y"},
      {"https://api.example.com/v1/items?", "https://api.example.com/v1/items?a=1&b=x%20y"},
      {"https://example.com/p#frag", "https://example.com/p?a=1&b=x%20y#frag"},
  };
  for (const auto& c : cases) EXPECT_EQ(appendQuery(c.url, {{"a", "1"}, {"b", "x y"}}), c.want) << c.url;
  EXPECT_EQ(appendQuery("https://example.com/p", {}), "https://example.com/p");
}

TEST(Url, RedactsQueriesAndCredentialsForLogs) {
  struct Case { const char* url; const char* want; };
  const Case cases[] = {
      {"https://api.example.com/v1/items", "https://api.example.com/v1/items"},
      {"https://api.example.com/v1/items?access_token=secret&x=1", "https://api.example.com/v1/items?…"},
      {"https://api.example.com/cb#token=secret", "https://api.example.com/cb?…"},
      {"https://user:pw@host.example:8443/path?k=v", "https://host.example:8443/path?…"},
      {"https://0123456789abcdef0123456789abcdef@o1.ingest.example/42", "https://o1.ingest.example/42"},
      {"http://127.0.0.1:54321", "http://127.0.0.1:54321"},
  };
  for (const auto& c : cases) {
    const std::string got = redactUrlForLog(c.url);
    EXPECT_EQ(got, c.want) << c.url;
    EXPECT_EQ(got.find("secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace tovra

#include "app/platform/crash/crash_dsn.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

constexpr const char* kKey = "0123456789abcdef0123456789ABCDEF";

TEST(CrashDsn, ReadsKeyHostAndProjectIntoTheEnvelopeUrl) {
  struct Case { std::string dsn; const char* host; const char* url; };
  const std::string k = kKey;
  const Case cases[] = {
      {"https://" + k + "@o123.ingest.example.io/4501", "o123.ingest.example.io",
       "https://o123.ingest.example.io/api/4501/envelope/"},
      {"http://" + k + "@127.0.0.1:8081/42", "127.0.0.1:8081", "http://127.0.0.1:8081/api/42/envelope/"},
      {"https://" + k + "@crash.example.com/relay/7/", "crash.example.com", "https://crash.example.com/relay/api/7/envelope/"},
      {"HTTPS://" + k + "@example.com/1", "example.com", "https://example.com/api/1/envelope/"},
  };
  for (const auto& c : cases) {
    const auto dsn = CrashDsn::parse(c.dsn);
    ASSERT_TRUE(dsn.has_value()) << c.dsn;
    EXPECT_EQ(dsn->publicKey, kKey);
    EXPECT_EQ(dsn->host, c.host);
    EXPECT_EQ(dsn->envelopeUrl(), c.url) << c.dsn;
  }
}

TEST(CrashDsn, RejectsWhatIsNotADsn) {
  const std::string k = kKey;
  const std::string cases[] = {
      "",
      "not a url",
      "https://o1.ingest.example.io/4501",               // no key
      "https://0123456789abcdef@o1.example.io/4501",      // key too short
      "https://" + std::string(31, 'a') + "g@o1.example.io/4501",  // not hex
      "https://" + k + ":secret@o1.example.io/4501",     // a secret does not belong in the app
      "https://" + k + "@o1.example.io/",                 // no project
      "https://" + k + "@o1.example.io/abc",              // project not a number
      "https://" + k + "@o1.example.io/42?x=1",
      "ftp://" + k + "@o1.example.io/42",
      "https://" + k + "@/42",
  };
  for (const auto& text : cases) EXPECT_FALSE(CrashDsn::parse(text).has_value()) << text;
}

}  // namespace
}  // namespace tovra

#include "app/platform/backend/pkce.h"

#include <gtest/gtest.h>

#include <set>

namespace tovra {
namespace {

TEST(Pkce, ChallengeIsTheUnpaddedBase64UrlOfTheSha256) {
  // SHA-256("abc") = ba7816bf 8f01cfea 414140de 5dae2223 b00361a3 96177a9c b410ff61 f20015ad
  EXPECT_EQ(pkce::challengeFor("abc"), "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0");
}

TEST(Pkce, Base64UrlHasNoPaddingAndUrlSafeLetters) {
  struct Case {
    std::string bytes;
    const char* want;
  };
  const Case cases[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xfb\xff\xbf", "-_-_"},
  };
  for (const auto& c : cases) EXPECT_EQ(pkce::base64UrlEncode(c.bytes), c.want) << c.want;
}

TEST(Pkce, VerifiersAreLongUnreservedAndFresh) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string verifier = pkce::generateVerifier();
    EXPECT_GE(verifier.size(), 43u);
    EXPECT_LE(verifier.size(), 128u);
    EXPECT_EQ(verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"), std::string::npos);
    seen.insert(verifier);
  }
  EXPECT_EQ(seen.size(), 20u);
}

}  // namespace
}  // namespace tovra

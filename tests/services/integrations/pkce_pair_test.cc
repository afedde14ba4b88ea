#include "app/services/integrations/pkce_pair.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tovra {
namespace {

bool urlSafe(const std::string& text) {
  return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
}

TEST(PkcePair, VerifierAndChallengeAre43UrlSafeCharactersAndNewEachTime) {
  std::set<std::string> verifiers;
  for (int i = 0; i < 20; ++i) {
    const PkcePair pair = PkcePair::generate();
    EXPECT_EQ(pair.codeVerifier.size(), 43u);
    EXPECT_EQ(pair.codeChallenge.size(), 43u);
    EXPECT_TRUE(urlSafe(pair.codeVerifier)) << pair.codeVerifier;
    EXPECT_TRUE(urlSafe(pair.codeChallenge)) << pair.codeChallenge;
    EXPECT_EQ(pair.codeChallenge, PkcePair::codeChallengeFor(pair.codeVerifier));
    verifiers.insert(pair.codeVerifier);
  }
  EXPECT_EQ(verifiers.size(), 20u);
}

TEST(PkcePair, ChallengeIsTheS256OfTheVerifier) {
  // SHA-256("abc") is ba7816bf…f20015ad; base64url without padding.
  EXPECT_EQ(PkcePair::codeChallengeFor("abc"), "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0");
  EXPECT_STREQ(PkcePair::kMethod, "S256");
}

}  // namespace
}  // namespace tovra

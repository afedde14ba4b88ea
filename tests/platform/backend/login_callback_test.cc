// Which addresses count as sign-in callbacks, what they carry, and what of them a log may show.
#include "app/platform/backend/login_callback.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

TEST(LoginCallback, OnlyTheAppsSchemeAndPathWithACodeTokensOrAnErrorCount) {
  struct Case {
    const char* address;
    bool accepted;
  };
  const Case cases[] = {
      {"iotovradev://login-callback?code=abc", true},
      {"IOTOVRADEV://Login-Callback?code=abc", true},
      {"iotovradev://login-callback/?code=abc", true},
      {"iotovradev://login-callback#access_token=a&refresh_token=r&expires_in=3600", true},
      {"iotovradev://login-callback#error=access_denied&error_description=Email+link+is+invalid", true},
      {"vodedov://login-callback?code=abc", false},       // the other build's scheme
      {"https://login-callback?code=abc", false},
      {"iotovradev://elsewhere?code=abc", false},
      {"iotovradev://login-callback/more?code=abc", false},
      {"iotovradev://login-callback", false},             // nothing to sign in with
      {"iotovradev://login-callback?code=", false},
      {"iotovradev://login-callback#access_token=a", false},  // no refresh token
      {"iotovradev://login-callback?access_token=a&refresh_token=r", false},  // tokens only in the fragment
      {"not an address", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseLoginCallback(c.address, "iotovradev").has_value(), c.accepted) << c.address;
}

TEST(LoginCallback, ReadsTheCodeTheTokensAndTheBackendsReason) {
  auto code = parseLoginCallback("iotovradev://login-callback?code=a%2Bb&type=signup", "iotovradev");
  ASSERT_TRUE(code);
  EXPECT_EQ(code->code, "a+b");
  EXPECT_FALSE(code->accessToken);

  auto tokens = parseLoginCallback(
      "iotovradev://login-callback#access_token=at&expires_at=1770000000&expires_in=600&refresh_token=rt&type=recovery",
      "iotovradev");
  ASSERT_TRUE(tokens);
  EXPECT_EQ(tokens->accessToken, "at");
  EXPECT_EQ(tokens->refreshToken, "rt");
  EXPECT_EQ(tokens->expiresIn, 600);
  EXPECT_EQ(tokens->expiresAt, 1770000000);
  EXPECT_FALSE(tokens->code);

  auto failed = parseLoginCallback("iotovradev://login-callback?error=access_denied&error_description=Email+link+expired",
                                   "iotovradev");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->error, "Email link expired");
  EXPECT_FALSE(failed->code);
}

TEST(LoginCallback, TheLoggedAddressKeepsNoQueryFragmentOrUser) {
  struct Case {
    const char* address;
    const char* logged;
  };
  const Case cases[] = {
      {"iotovradev://login-callback?code=secret", "iotovradev://login-callback"},
      {"iotovradev://login-callback#access_token=secret&refresh_token=secret", "iotovradev://login-callback"},
      {"https://user:secret@example.com/login-callback?code=secret#x=secret", "https://example.com/login-callback"},
      {"secret", "(not an address)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(addressForLog(c.address), c.logged) << c.address;
    EXPECT_EQ(addressForLog(c.address).find("secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace tovra

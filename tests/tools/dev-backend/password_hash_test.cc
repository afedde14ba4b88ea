#include "tools/dev-backend/password_hash.h"

#include <gtest/gtest.h>

#include <glib.h>

namespace tovra::devbackend {
namespace {

std::string hex(const std::string& bytes) {
  std::string out;
  char buffer[3];
  for (unsigned char c : bytes) {
    g_snprintf(buffer, sizeof(buffer), "%02x", c);
    out += buffer;
  }
  return out;
}

TEST(PasswordHash, Pbkdf2MatchesKnownVectors) {
  struct Case {
    const char* password;
    const char* salt;
    int iterations;
    const char* want;
  };
  const Case cases[] = {
      {"password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {"password", "salt", 2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
      {"password", "salt", 4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
      {"passwd", "salt", 1, "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(pbkdf2Sha256(c.password, c.salt, c.iterations)), c.want) << c.iterations;
}

TEST(PasswordHash, VerifiesOnlyTheRightPasswordAndNeverStoresItInClear) {
  const std::string stored = hashPassword("Secret-123", 50);
  EXPECT_EQ(stored.rfind("pbkdf2-sha256$50$", 0), 0u);
  EXPECT_EQ(stored.find("Secret-123"), std::string::npos);
  EXPECT_NE(hashPassword("Secret-123", 50), stored);  // a fresh salt each time
  EXPECT_TRUE(verifyPassword("Secret-123", stored));
  EXPECT_FALSE(verifyPassword("secret-123", stored));
  EXPECT_FALSE(verifyPassword("", stored));
  for (const char* broken : {"", "plain", "pbkdf2-sha256$x$abc$def", "pbkdf2-sha256$0$abc$def", "md5$1$a$b"})
    EXPECT_FALSE(verifyPassword("Secret-123", broken)) << broken;
}

}  // namespace
}  // namespace tovra::devbackend

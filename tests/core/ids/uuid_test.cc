#include "app/core/ids/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace tovra {
namespace {

// Expected values computed independently with Python's uuid.uuid5.
TEST(Uuid, V5MatchesKnownVectors) {
  struct Case {
    std::string_view ns;
    std::string name;
    const char* want;
  };
  const Case cases[] = {
      {Uuid::namespaceUrl, "https://www.example.com", "a0787afd-c170-5773-8d60-02739168de9f"},
      {Uuid::namespaceUrl, "user-1|2026-03-05T14:15:00.000Z", "005f7f60-a13e-5d29-aabe-7ddf7ab340e3"},
      {Uuid::namespaceUrl, "", "1b4db7eb-4057-5ddf-91e0-36dec72071f5"},
      {Uuid::namespaceUrl, "\xC3\x9Cn\xC3\xAF" "code \xE2\x9C\x93", "74b7c078-2a12-52ce-972b-9a89dee7a265"},
      {Uuid::namespaceDns, "example.com", "cfbff0d1-9375-5685-968c-48ce8b15ae17"},
      {Uuid::namespaceOid, "1.3.6.1", "1447fa61-5277-5fef-a9b3-fbc6e44f4af3"},
      {Uuid::namespaceX500, "cn=John Doe", "6b28d549-d26e-5bfc-ae5e-9a39af63dc3f"},
      {"0f8fad5b-d9cb-469f-a165-70867728950e", "custom", "8d539707-354c-5a6d-adc9-70a857eec3b1"},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E", "custom", "8d539707-354c-5a6d-adc9-70a857eec3b1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Uuid::v5(c.ns, c.name), c.want) << c.name;
}

TEST(Uuid, V5NameWithEmbeddedNulIsHashedWhole) {
  EXPECT_NE(Uuid::v5(Uuid::namespaceUrl, std::string("a\0b", 3)), Uuid::v5(Uuid::namespaceUrl, "a"));
}

TEST(Uuid, V5RejectsANamespaceThatIsNotAUuid) {
  for (const char* ns : {"", "url", "6ba7b811-9dad-11d1-80b4-00c04fd430c", "6ba7b811-9dad-11d1-80b4-00c04fd430c8x",
                         "6ba7b8119dad11d180b400c04fd430c8", "6ba7b811-9dad-11d1-80b4-00c04fd430cg"})
    EXPECT_THROW(Uuid::v5(ns, "x"), std::invalid_argument) << ns;
}

TEST(Uuid, V4IsLowercaseRandomVersionFour) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = Uuid::v4();
    ASSERT_TRUE(Uuid::isValid(id)) << id;
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;  // RFC 4122 variant
    for (char c : id) EXPECT_FALSE(c >= 'A' && c <= 'F') << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, IsValidChecksTheHyphenatedForm) {
  EXPECT_TRUE(Uuid::isValid("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
  EXPECT_TRUE(Uuid::isValid("6BA7B811-9DAD-11D1-80B4-00C04FD430C8"));
  EXPECT_FALSE(Uuid::isValid("6ba7b811-9dad-11d1-80b4-00c04fd430c"));
  EXPECT_FALSE(Uuid::isValid("6ba7b811+9dad-11d1-80b4-00c04fd430c8"));
  EXPECT_FALSE(Uuid::isValid("{6ba7b811-9dad-11d1-80b4-00c04fd430c}"));
}

}  // namespace
}  // namespace tovra

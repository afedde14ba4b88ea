#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/i18n/device_locales.h"

namespace tovra {
namespace {

TEST(DeviceLocales, ParsesPosixLocaleNames) {
  const std::pair<const char*, std::optional<std::string>> kCases[] = {
      {"fr_CA.UTF-8", "fr-CA"},
      {"de_DE.UTF-8@euro", "de-DE"},
      {"sr_RS@latin", "sr-RS"},
      {"pt_BR", "pt-BR"},
      {"ja", "ja"},
      {"en_US.ISO-8859-1", "en-US"},
      {"C", std::nullopt},
      {"C.UTF-8", std::nullopt},
      {"POSIX", std::nullopt},
      {"", std::nullopt},
      {".UTF-8", std::nullopt},
  };
  for (const auto& [name, want] : kCases) {
    auto got = parsePosixLocale(name);
    EXPECT_EQ(got ? std::optional(got->tag()) : std::nullopt, want) << name;
  }
}

TEST(DeviceLocales, ReadsLanguageListThenLocaleVariables) {
  std::map<std::string, std::string> env = {
      {"LANGUAGE", "fr_CA::en_US"}, {"LC_MESSAGES", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}};
  auto getenv = [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  std::vector<std::string> tags;
  for (const DeviceLocale& locale : readDeviceLocales(getenv)) tags.push_back(locale.tag());
  EXPECT_EQ(tags, (std::vector<std::string>{"fr-CA", "en-US", "de-DE"}));

  env = {{"LC_ALL", "ko_KR.UTF-8"}, {"LANG", "C"}};
  EXPECT_EQ(readDeviceLocales(getenv), (std::vector<DeviceLocale>{{"ko", "", "KR"}}));
  env = {};
  EXPECT_TRUE(readDeviceLocales(getenv).empty());
}

}  // namespace
}  // namespace tovra

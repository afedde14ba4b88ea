#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/run_until_complete.h"
#include "app/i18n/locale_persistence.h"

namespace tovra {
namespace {

// String preferences in memory, outliving the LocaleSettings of one "run".
struct FakePreferences {
  std::map<std::string, std::string> values;
  int writes = 0;

  LocaleStorage storage() {
    return LocaleStorage{
        [this](const std::string& key) -> std::optional<std::string> {
          auto it = values.find(key);
          return it == values.end() ? std::nullopt : std::optional(it->second);
        },
        [this](const std::string& key, std::string value) {
          values[key] = std::move(value);
          ++writes;
        }};
  }
};

std::unique_ptr<LocaleSettings> startRun(std::vector<std::string> deviceLocales) {
  return std::make_unique<LocaleSettings>(buildTranslations, [deviceLocales] {
    std::vector<DeviceLocale> out;
    for (const auto& name : deviceLocales) out.push_back(*parsePosixLocale(name));
    return out;
  });
}

TEST(LocalePersistence, StoredChoiceIsSelectedAsItStands) {
  const std::pair<const char*, AppLocale> kCases[] = {
      {"de", AppLocale::de}, {"pt-BR", AppLocale::pt}, {"xx", AppLocale::en}, {"", AppLocale::en}, {"DE", AppLocale::en},
  };
  for (auto [stored, want] : kCases) {
    FakePreferences prefs;
    prefs.values[kSelectedLanguageKey] = stored;
    auto settings = startRun({"fr_FR"});
    EXPECT_EQ(runUntilComplete(selectLocaleAtStart(*settings, prefs.storage())), want) << stored;
    EXPECT_FALSE(settings->followsDevice()) << stored;
    EXPECT_EQ(prefs.values[kSelectedLanguageKey], stored);
    EXPECT_EQ(prefs.writes, 0);
  }
}

TEST(LocalePersistence, WithoutAChoiceTheDeviceIsFollowed) {
  FakePreferences prefs;
  auto settings = startRun({"fr_CA", "en_US"});
  EXPECT_EQ(runUntilComplete(selectLocaleAtStart(*settings, prefs.storage())), AppLocale::fr);
  EXPECT_TRUE(settings->followsDevice());
  EXPECT_TRUE(prefs.values.empty());
}

TEST(LocalePersistence, PickedLanguageSurvivesARestart) {
  FakePreferences prefs;
  {
    auto settings = startRun({"fr_FR"});
    runUntilComplete(selectLocaleAtStart(*settings, prefs.storage()));
    EXPECT_EQ(runUntilComplete(selectLocaleByUser(*settings, prefs.storage(), AppLocale::it)), AppLocale::it);
    EXPECT_FALSE(settings->followsDevice());
    EXPECT_EQ(prefs.values, (std::map<std::string, std::string>{{"selected_language", "it"}}));
  }
  auto restarted = startRun({"fr_FR"});
  EXPECT_EQ(runUntilComplete(selectLocaleAtStart(*restarted, prefs.storage())), AppLocale::it);
  EXPECT_EQ(restarted->currentTranslations().locale(), AppLocale::it);
  EXPECT_FALSE(restarted->followsDevice());
}

}  // namespace
}  // namespace tovra

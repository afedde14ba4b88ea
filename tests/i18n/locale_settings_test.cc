#include <gtest/gtest.h>

#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/i18n/translation_provider.h"

namespace tovra {
namespace {

// Holds table builds open until the test lets them finish.
class Gate {
 public:
  struct Awaiter {
    Gate* gate;
    bool await_ready() const noexcept { return gate->_open; }
    void await_suspend(std::coroutine_handle<> h) { gate->_waiting.push_back(h); }
    void await_resume() const noexcept {}
  };
  Awaiter wait() { return Awaiter{this}; }
  void close() { _open = false; }
  void open() {
    _open = true;
    auto waiting = std::move(_waiting);
    for (auto h : waiting) h.resume();
  }

 private:
  bool _open = true;
  std::vector<std::coroutine_handle<>> _waiting;
};

struct Builds {
  std::map<AppLocale, int> count;
  Gate gate;
  std::optional<AppLocale> failFor;
};

Task<std::unique_ptr<Translations>> recordedBuild(std::shared_ptr<Builds> builds, AppLocale locale) {
  ++builds->count[locale];
  co_await builds->gate.wait();
  if (builds->failFor == locale) throw std::runtime_error("table failed to load");
  co_return buildTranslationsSync(locale);
}

std::vector<DeviceLocale> devices(std::initializer_list<const char*> names) {
  std::vector<DeviceLocale> out;
  for (const char* name : names) out.push_back(*parsePosixLocale(name));
  return out;
}

class LocaleSettingsTest : public ::testing::Test {
 protected:
  LocaleSettingsTest()
      : _settings([builds = _builds](AppLocale l) { return recordedBuild(builds, l); },
                  [device = _device] { return *device; }),
        _events(_settings.getLocaleStream().listen([this](const AppLocale& l) { _seen.push_back(l); })) {}

  std::shared_ptr<Builds> _builds = std::make_shared<Builds>();
  std::shared_ptr<std::vector<DeviceLocale>> _device = std::make_shared<std::vector<DeviceLocale>>();
  LocaleSettings _settings;
  std::vector<AppLocale> _seen;
  Stream<AppLocale>::Subscription _events;
};

TEST_F(LocaleSettingsTest, StartsInEnglishWithOnlyEnglishBuilt) {
  EXPECT_EQ(_settings.currentLocale(), AppLocale::en);
  EXPECT_EQ(_settings.currentTranslations().locale(), AppLocale::en);
  EXPECT_EQ(_settings.currentTranslations().tray.quit, "Quit Tovra");
  EXPECT_NE(_settings.builtTranslations(AppLocale::en), nullptr);
  EXPECT_EQ(_settings.builtTranslations(AppLocale::de), nullptr);
  EXPECT_FALSE(_settings.followsDevice());
  EXPECT_TRUE(_builds->count.empty());
}

TEST(LocaleSettings, StoredTagsSelect) {
  const std::pair<const char*, AppLocale> kCases[] = {
      {"de", AppLocale::de}, {"pt-BR", AppLocale::pt}, {"zh_Hant_TW", AppLocale::zh},
      {"xx", AppLocale::en}, {"", AppLocale::en},      {"DE", AppLocale::en},
  };
  for (auto [tag, want] : kCases) {
    LocaleSettings settings(buildTranslations, [] { return devices({"fr_FR"}); });
    EXPECT_EQ(runUntilComplete(settings.setLocaleRaw(tag)), want) << tag;
    EXPECT_EQ(settings.currentLocale(), want) << tag;
    EXPECT_EQ(settings.currentTranslations().locale(), want) << tag;
    EXPECT_FALSE(settings.followsDevice()) << tag;
  }
}

TEST(LocaleSettings, DeviceListsSelect) {
  const std::pair<std::vector<DeviceLocale>, AppLocale> kCases[] = {
      {devices({"fr_CA", "en_US"}), AppLocale::fr},
      {devices({"en_GB", "de_DE"}), AppLocale::en},
      {devices({"sv_SE", "de_DE"}), AppLocale::de},
      {devices({"sv_SE"}), AppLocale::en},
      {devices({}), AppLocale::en},
      {devices({"zh_TW.UTF-8"}), AppLocale::zh},
  };
  for (const auto& [list, want] : kCases) {
    LocaleSettings settings(buildTranslations, [list] { return list; });
    EXPECT_EQ(runUntilComplete(settings.useDeviceLocale()), want);
    EXPECT_EQ(settings.currentLocale(), want);
    EXPECT_TRUE(settings.followsDevice());
  }
}

TEST_F(LocaleSettingsTest, OneEventPerChangeAndEachTableBuiltOnce) {
  const Translations* german = nullptr;
  for (AppLocale pick : {AppLocale::de, AppLocale::de, AppLocale::fr, AppLocale::de, AppLocale::en, AppLocale::en}) {
    EXPECT_EQ(runUntilComplete(_settings.setLocale(pick)), pick);
    if (pick == AppLocale::de) {
      if (!german) german = _settings.builtTranslations(AppLocale::de);
      EXPECT_EQ(&_settings.currentTranslations(), german);
    }
  }
  EXPECT_EQ(runUntilComplete(_settings.setLocaleRaw("de-AT")), AppLocale::de);
  EXPECT_EQ(_seen, (std::vector<AppLocale>{AppLocale::de, AppLocale::fr, AppLocale::de, AppLocale::en, AppLocale::de}));
  EXPECT_EQ(_builds->count, (std::map<AppLocale, int>{{AppLocale::de, 1}, {AppLocale::fr, 1}}));
}

TEST_F(LocaleSettingsTest, ProvidersTakeTheNewTableAndRebuild) {
  TranslationProvider provider(_settings);
  int rebuilds = 0;
  provider.setRebuild([&] { ++rebuilds; });
  EXPECT_EQ(provider.translations().locale(), AppLocale::en);
  EXPECT_EQ(provider.platformLocale(), "en");

  runUntilComplete(_settings.setLocale(AppLocale::ja));
  EXPECT_EQ(&provider.translations(), _settings.builtTranslations(AppLocale::ja));
  EXPECT_EQ(provider.platformLocale(), "ja");
  EXPECT_EQ(rebuilds, 1);

  runUntilComplete(_settings.setLocale(AppLocale::ja));
  EXPECT_EQ(rebuilds, 1);

  {
    TranslationProvider later(_settings);
    EXPECT_EQ(later.translations().locale(), AppLocale::ja);
  }
  runUntilComplete(_settings.setLocale(AppLocale::ko));  // the destroyed provider is no longer called
  EXPECT_EQ(rebuilds, 2);
}

TEST_F(LocaleSettingsTest, SelectingAgainWhileBuildingShowsEnglishUntilTheBuildEnds) {
  TranslationProvider provider(_settings);
  _builds->gate.close();
  std::optional<AppLocale> first;
  spawn([](LocaleSettings* s, std::optional<AppLocale>* out) -> Task<void> {
    *out = co_await s->setLocale(AppLocale::de);
  }(&_settings, &first), "test");
  EXPECT_FALSE(first);
  EXPECT_TRUE(_settings.isBeingBuilt(AppLocale::de));

  EXPECT_EQ(runUntilComplete(_settings.setLocale(AppLocale::de)), AppLocale::de);  // does not wait
  EXPECT_EQ(_settings.currentLocale(), AppLocale::de);
  EXPECT_EQ(_settings.currentTranslations().locale(), AppLocale::en);
  EXPECT_EQ(provider.translations().locale(), AppLocale::en);

  _builds->gate.open();
  EXPECT_EQ(first, AppLocale::de);
  EXPECT_FALSE(_settings.isBeingBuilt(AppLocale::de));
  EXPECT_EQ(_settings.currentTranslations().locale(), AppLocale::de);
  EXPECT_EQ(&provider.translations(), _settings.builtTranslations(AppLocale::de));
  EXPECT_EQ(_builds->count[AppLocale::de], 1);
  EXPECT_EQ(_seen, std::vector<AppLocale>{AppLocale::de});
}

TEST_F(LocaleSettingsTest, FollowsDeviceChangesUntilALanguageIsPicked) {
  *_device = devices({"it_IT"});
  TranslationProvider provider(_settings);
  runUntilComplete(_settings.deviceLocalesChanged(devices({"es_ES"})));  // not following yet
  EXPECT_EQ(_settings.currentLocale(), AppLocale::en);

  EXPECT_EQ(runUntilComplete(_settings.useDeviceLocale()), AppLocale::it);
  runUntilComplete(provider.deviceLocalesChanged(devices({"sv_SE", "ru_RU"})));
  EXPECT_EQ(_settings.currentLocale(), AppLocale::ru);
  EXPECT_EQ(provider.translations().locale(), AppLocale::ru);
  EXPECT_TRUE(_settings.followsDevice());

  runUntilComplete(_settings.setLocale(AppLocale::fr));
  EXPECT_FALSE(_settings.followsDevice());
  runUntilComplete(provider.deviceLocalesChanged(devices({"es_ES"})));
  EXPECT_EQ(_settings.currentLocale(), AppLocale::fr);
  EXPECT_EQ(_seen, (std::vector<AppLocale>{AppLocale::it, AppLocale::ru, AppLocale::fr}));
}

TEST_F(LocaleSettingsTest, FailedBuildLeavesTheLocaleUnchangedAndCanBeRetried) {
  _builds->failFor = AppLocale::ko;
  EXPECT_THROW(runUntilComplete(_settings.setLocale(AppLocale::ko)), std::runtime_error);
  EXPECT_EQ(_settings.currentLocale(), AppLocale::en);
  EXPECT_FALSE(_settings.isBeingBuilt(AppLocale::ko));
  EXPECT_TRUE(_seen.empty());

  _builds->failFor.reset();
  EXPECT_EQ(runUntilComplete(_settings.setLocale(AppLocale::ko)), AppLocale::ko);
  EXPECT_EQ(_builds->count[AppLocale::ko], 2);
}

TEST(LocaleSettings, GlobalTranslationsFollowTheProcessWideSettings) {
  LocaleSettings& settings = LocaleSettings::instance();
  EXPECT_EQ(&settings, &LocaleSettings::instance());
  EXPECT_EQ(t().locale(), AppLocale::en);
  runUntilComplete(settings.setLocale(AppLocale::es));
  EXPECT_EQ(&t(), settings.builtTranslations(AppLocale::es));
  runUntilComplete(settings.setLocale(AppLocale::en));
  EXPECT_EQ(t().tray.quit, "Quit Tovra");
}

}  // namespace
}  // namespace tovra

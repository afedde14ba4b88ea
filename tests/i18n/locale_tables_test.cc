// The shipped language tables: which keys each one holds, the texts that are fixed word for word, and how
// their templates render. Every locale whose data file exists is covered; fixed texts come from
// tests/data/i18n/golden/<locale>.json (dotted key -> exact text; "{?}" stands for a key's one parameter).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/i18n/translations.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using i18n::kKeyCount;
using i18n::kKeys;
using i18n::kSectionCount;
using i18n::kSections;

const fs::path kSourceDir = fs::path(TOVRA_TEST_DATA_DIR).parent_path().parent_path();

std::optional<nlohmann::ordered_json> readJson(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  return nlohmann::ordered_json::parse(in);
}

int keyIndex(std::string_view path) {
  for (int i = 0; i < kKeyCount; ++i) {
    if (kKeys[i].path == path) return i;
  }
  return -1;
}

constexpr std::string_view kPasswordRules =
    "auth.password_required auth.password_length auth.password_lowercase auth.password_uppercase "
    "auth.password_digit auth.password_symbol ";
constexpr std::string_view kWebsiteKeys =
    "categories.tab_websites categories.search_websites_hint categories.no_websites_match "
    "categories.reset_website_success ";
constexpr std::string_view kDesktopUpdate =
    "desktop_update.checking desktop_update.downloading desktop_update.installing "
    "desktop_update.opening_download_page desktop_update.failed ";
constexpr std::string_view kEnglishOnboarding =
    "onboarding.title_language onboarding.subtitle_language onboarding.title_welcome onboarding.subtitle_welcome "
    "onboarding.role_developer onboarding.role_developer_desc onboarding.role_designer onboarding.role_designer_desc "
    "onboarding.role_product_manager onboarding.role_product_manager_desc onboarding.role_writer "
    "onboarding.role_writer_desc onboarding.role_other onboarding.role_other_desc onboarding.title_schedule "
    "onboarding.subtitle_schedule onboarding.work_hours onboarding.start_time onboarding.end_time "
    "onboarding.work_days onboarding.title_privacy onboarding.subtitle_privacy onboarding.permission_accessibility "
    "onboarding.permission_accessibility_desc onboarding.accessibility_status_granted "
    "onboarding.accessibility_status_not_granted onboarding.accessibility_recheck "
    "onboarding.accessibility_open_settings onboarding.privacy_guarantee onboarding.privacy_guarantee_desc "
    "onboarding.title_done onboarding.subtitle_done onboarding.finish_btn onboarding.back onboarding.next "
    "onboarding.skip";

// The keys each language leaves to English on purpose: they must stay out of its table.
struct Coverage {
  AppLocale locale;
  std::string lacking;
};
const Coverage kCoverage[] = {
    {AppLocale::de, std::string(kPasswordRules)},
    {AppLocale::es, std::string(kPasswordRules) + "dashboard.focus_error dashboard.error dashboard.timeline_error"},
    {AppLocale::fr, std::string(kWebsiteKeys) + std::string(kPasswordRules) + std::string(kDesktopUpdate) +
                        std::string(kEnglishOnboarding)},
    {AppLocale::it, std::string(kWebsiteKeys) + std::string(kPasswordRules) + std::string(kDesktopUpdate) +
                        std::string(kEnglishOnboarding)},
    {AppLocale::ja, std::string(kPasswordRules)},
    {AppLocale::ko, std::string(kWebsiteKeys) + std::string(kPasswordRules) + std::string(kDesktopUpdate) +
                        std::string(kEnglishOnboarding)},
    {AppLocale::pt, std::string(kPasswordRules)},
    {AppLocale::ru, ""},
    {AppLocale::zh, std::string(kPasswordRules)},
};

// Texts no golden fixture fixes that still read exactly as in English, with the reason. None so far.
const std::map<std::pair<AppLocale, std::string_view>, std::string_view> kSameAsEnglishAllowed = {};

std::set<std::string> words(std::string_view text) {
  std::set<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.emplace(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

fs::path dataFile(AppLocale locale) {
  return kSourceDir / "app/i18n/data" / (std::string(languageCode(locale)) + ".json");
}

// The golden texts of a locale, keyed by path, "{?}" already replaced by the key's parameter.
std::optional<std::map<std::string, std::string>> golden(AppLocale locale) {
  auto json = readJson(kSourceDir / "tests/data/i18n/golden" / (std::string(languageCode(locale)) + ".json"));
  if (!json) return std::nullopt;
  std::map<std::string, std::string> out;
  for (const auto& [path, value] : json->items()) {
    std::string text = value.get<std::string>();
    int k = keyIndex(path);
    if (k >= 0 && kKeys[k].params.size() == 1) {
      for (size_t at = text.find("{?}"); at != std::string::npos; at = text.find("{?}")) {
        text.replace(at, 3, "{" + std::string(kKeys[k].params[0].name) + "}");
      }
    }
    out.emplace(path, std::move(text));
  }
  return out;
}

// Fills every parameter with a value that shows where it lands.
std::vector<NamedArg> sampleArgs(const TranslationValue& value) {
  std::vector<NamedArg> args;
  for (const i18n::ParamInfo& p : value.parameters()) {
    if (p.type == i18n::ParamType::integer) {
      args.push_back({p.name, 7});
    } else {
      args.push_back({p.name, "<" + std::string(p.name) + ">"});
    }
  }
  return args;
}

std::string render(const TranslationValue& value) {
  if (!value.isFunction()) return value.text();
  std::vector<NamedArg> args = sampleArgs(value);
  return value.call(std::span(args));
}

TEST(LocaleKeyTree, EachLocaleHoldsExactlyItsKeysInEnglishOrder) {
  const i18n::LocaleTable& english = i18n::localeTable(AppLocale::en);
  int covered = 0;
  for (const Coverage& coverage : kCoverage) {
    auto data = readJson(dataFile(coverage.locale));
    if (!data) continue;
    ++covered;
    const std::string tag(languageCode(coverage.locale));
    SCOPED_TRACE(tag);
    const std::set<std::string> lacking = words(coverage.lacking);
    for (const std::string& path : lacking) ASSERT_GE(keyIndex(path), 0) << path;

    // The file walks the tree forwards: sections and keys in en.json's order, nothing outside it.
    std::vector<std::string> held;
    int section = -1, lastKey = -1;
    for (const auto& [name, keys] : data->items()) {
      int s = section + 1;
      while (s < kSectionCount && kSections[s].name != name) ++s;
      ASSERT_LT(s, kSectionCount) << "section " << name << " out of order or not in the tree";
      section = s;
      for (const auto& [key, text] : keys.items()) {
        std::string path = name + "." + key;
        int k = keyIndex(path);
        ASSERT_GE(k, 0) << path << " is not in the tree";
        EXPECT_GT(k, lastKey) << path << " out of order";
        lastKey = k;
        ASSERT_TRUE(text.is_string()) << path;
        EXPECT_FALSE(text.get<std::string>().empty()) << path;
        held.push_back(path);
      }
    }
    std::vector<std::string> want;
    for (int k = 0; k < kKeyCount; ++k) {
      if (!lacking.contains(std::string(kKeys[k].path))) want.emplace_back(kKeys[k].path);
    }
    EXPECT_EQ(held, want);

    // The built table is that file, and what it lacks answers in English.
    const i18n::LocaleTable& table = i18n::localeTable(coverage.locale);
    EXPECT_EQ(table.size(), static_cast<int>(want.size()));
    auto root = buildTranslationsSync(coverage.locale);
    auto sanctioned = golden(coverage.locale).value_or(std::map<std::string, std::string>{});
    for (int k = 0; k < kKeyCount; ++k) {
      const std::string path(kKeys[k].path);
      SCOPED_TRACE(path);
      const i18n::TextEntry* own = table.find(k);
      if (lacking.contains(path)) {
        EXPECT_FALSE(own);
        EXPECT_FALSE(root->ownLookup(path));
        auto value = (*root)[path];
        ASSERT_TRUE(value);
        EXPECT_EQ(render(*value), render(*Translations(AppLocale::en)[path]));
        continue;
      }
      ASSERT_TRUE(own);
      const std::string& text = own->text;
      if (text == english.find(k)->text) {
        auto fixed = sanctioned.find(path);
        bool allowed = (fixed != sanctioned.end() && fixed->second == text) ||
                       kSameAsEnglishAllowed.contains({coverage.locale, kKeys[k].path});
        EXPECT_TRUE(allowed) << "left in English: \"" << text << "\"";
      }
    }
  }
  EXPECT_GE(covered, 2) << "the German and Spanish tables are shipped";
}

TEST(LocaleGolden, FixedTextsMatchByteForByte) {
  int covered = 0;
  for (AppLocale locale : kAppLocales) {
    auto fixed = golden(locale);
    if (!fixed || !fs::exists(dataFile(locale))) continue;
    ++covered;
    SCOPED_TRACE(std::string(languageCode(locale)));
    const i18n::LocaleTable& table = i18n::localeTable(locale);
    auto root = buildTranslationsSync(locale);
    for (const auto& [path, text] : *fixed) {
      int k = keyIndex(path);
      ASSERT_GE(k, 0) << path << " is not in the tree";
      const i18n::TextEntry* own = table.find(k);
      ASSERT_TRUE(own) << path << " is not held";
      EXPECT_EQ(own->text, text) << path;
      if (kKeys[k].params.empty()) EXPECT_EQ(root->ownLookup(path)->text(), text) << path;
    }
  }
  EXPECT_GE(covered, 2);
}

std::unique_ptr<Translations> rootIfShipped(AppLocale locale) {
  if (!fs::exists(dataFile(locale))) return nullptr;
  return buildTranslationsSync(locale);
}

TEST(LocaleTemplates, NumbersPercentSignsAndArgumentOrder) {
  auto de = buildTranslationsSync(AppLocale::de);
  auto es = buildTranslationsSync(AppLocale::es);
  const std::pair<std::string, std::string> kCases[] = {
      {de->tray.title_focus_percent({.percent = 40}), "40 % Fokus"},
      {es->tray.title_focus_percent({.percent = 40}), "40 % de enfoque"},
      {de->desktop_update.downloading({.percent = 40}), "Update wird heruntergeladen\u2026 40%"},
      {es->desktop_update.downloading({.percent = 40}), "Descargando actualizaci\u00f3n\u2026 40%"},
      {(*de)["settings.version_with_build"]->call({{"build", "87"}, {"version", "1.4.0"}}), "Version 1.4.0 (Build 87)"},
      {(*de)["settings.version_with_build"]->call({{"version", "1.4.0"}, {"build", "87"}}), "Version 1.4.0 (Build 87)"},
      {(*es)["settings.version_with_build"]->call({{"build", 87}, {"version", "1.4.0"}}),
       "Versi\u00f3n 1.4.0 (compilaci\u00f3n 87)"},
      {de->calendar.scheduled_copies_tooltip({.count = 1}), "1 Mal geplant"},
      {es->task_block.planned_count({.count = 1}), "1 planificadas"},
      {es->integrations.gmail_accounts_connected({.count = 1}), "1 conectadas"},
      {de->categories.custom_overrides_section({.count = -3}), "Ihre benutzerdefinierten \u00dcberschreibungen (-3)"},
      // Keys left to English answer in English, filled in.
      {es->dashboard.focus_error({.error = "timeout"}), "Error loading focus trend: timeout"},
      {(*es)["dashboard.timeline_error"]->call({{"error", "timeout"}}), "Error: timeout"},
      {de->auth.password_required, "Password is required"},
      {es->auth.password_length, "Password must be at least 6 characters"},
  };
  for (const auto& [got, want] : kCases) EXPECT_EQ(got, want);

  // English-kept onboarding texts are the locale's own entries, not the fallback.
  EXPECT_EQ(es->ownLookup("onboarding.back")->text(), "Back");
  EXPECT_EQ(de->ownLookup("onboarding.next")->text(), "Continue");
  EXPECT_FALSE(es->ownLookup("dashboard.focus_error"));
  EXPECT_EQ((*de)["tray.quit"]->text(), "Tovra beenden");
  for (const auto* root : {de.get(), es.get()}) {
    EXPECT_FALSE((*root)["tray.nonexistent"]);
    EXPECT_FALSE((*root)["Tray.quit"]);
    EXPECT_FALSE((*root)["tray.quit "]);
  }
}

// What every shipped locale must keep whatever its wording.
TEST(LocaleTemplates, SharedShapesHoldInEveryShippedLocale) {
  for (AppLocale locale : kAppLocales) {
    if (locale == AppLocale::en) continue;
    auto root = rootIfShipped(locale);
    if (!root) continue;
    SCOPED_TRACE(std::string(languageCode(locale)));
    EXPECT_EQ(root->calendar.scheduled_copies_badge({.count = 3}), "\u00d73");

    std::string success = root->preferences.mcp_connect_success({.agent = "Claude Desktop"});
    size_t first = success.find("Claude Desktop");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(success.find("Claude Desktop", first + 1), std::string::npos) << success;

    // The sign-up screen finds each marker once and lays the links out in reading order.
    for (const std::string& agreement :
         {root->auth.signup_agreement, root->ownLookup("auth.signup_agreement")->text()}) {
      size_t terms = agreement.find("{terms}"), privacy = agreement.find("{privacy}");
      ASSERT_NE(terms, std::string::npos);
      ASSERT_NE(privacy, std::string::npos);
      EXPECT_LT(terms, privacy);
      EXPECT_EQ(agreement.find("{terms}", terms + 1), std::string::npos);
      EXPECT_EQ(agreement.find("{privacy}", privacy + 1), std::string::npos);
    }
  }
  for (AppLocale locale : {AppLocale::de, AppLocale::fr, AppLocale::ja, AppLocale::ko, AppLocale::zh}) {
    auto root = rootIfShipped(locale);
    if (!root) continue;
    EXPECT_EQ(root->categories.override_tooltip, root->categories.override_title) << languageCode(locale);
  }
}

// Word order, counters and the full-width or ASCII forms that the Japanese, Korean, Portuguese, Russian
// and Chinese templates put around their values.
TEST(LocaleTemplates, AsianPortugueseAndRussianTemplatesPlaceTheirValues) {
  auto ja = buildTranslationsSync(AppLocale::ja);
  auto ko = buildTranslationsSync(AppLocale::ko);
  auto pt = buildTranslationsSync(AppLocale::pt);
  auto ru = buildTranslationsSync(AppLocale::ru);
  auto zh = buildTranslationsSync(AppLocale::zh);
  const std::pair<std::string, std::string> kCases[] = {
      {(*ja)["settings.version_with_build"]->call({{"build", "87"}, {"version", "1.4.0"}}),
       "バージョン 1.4.0（ビルド 87）"},
      {(*ko)["settings.version_with_build"]->call({{"build", "87"}, {"version", "1.4.0"}}), "버전 1.4.0(빌드 87)"},
      {(*zh)["settings.version_with_build"]->call({{"build", "87"}, {"version", "1.4.0"}}),
       "版本 1.4.0（内部版本 87）"},
      {(*ru)["settings.version_with_build"]->call({{"build", 87}, {"version", "1.4.0"}}), "Версия 1.4.0 (сборка 87)"},
      // One template for every count, 0 and 1 included.
      {ja->calendar.more_count({.count = 0}), "他0件"},
      {ja->task_block.planned_count({.count = 1}), "予定 1件"},
      {ko->task_block.completed_count({.count = 1}), "완료 1개"},
      {ko->calendar.more_count({.count = 3}), "3개 더보기"},
      {pt->calendar.more_count({.count = 3}), "mais 3"},
      {pt->integrations.gmail_accounts_connected({.count = 1}), "1 conectadas"},
      {ru->task_block.completed_count({.count = 1}), "Завершено: 1"},
      {ru->task_block.completed_count({.count = 5}), "Завершено: 5"},
      {ru->calendar.scheduled_copies_tooltip({.count = 2}), "Запланировано 2 раз"},
      {ru->calendar.more_count({.count = 2}), "ещё 2"},
      {zh->calendar.week_label({.week = 3}), "第 3 周"},
      {zh->integrations.google_calendar_accounts_connected({.count = 2}), "已关联 2 个"},
      // Percent signs right after the number.
      {ja->tray.title_focus_percent({.percent = 40}), "集中度40%"},
      {ko->tray.title_focus_percent({.percent = 40}), "집중도 40%"},
      {pt->tray.title_focus_percent({.percent = 40}), "40% de foco"},
      {ru->tray.title_focus_percent({.percent = 40}), "Фокус 40%"},
      {zh->desktop_update.downloading({.percent = 40}), "正在下载更新… 40%"},
      {pt->desktop_update.downloading({.percent = 40}), "Baixando atualização… 40%"},
      // Category criteria: ASCII colon and space, project criteria in Japanese and Chinese full-width.
      {ja->categories.app_criteria({.name = "Figma"}), "アプリ: Figma"},
      {ja->projects.app_criteria({.name = "Figma"}), "アプリ：Figma"},
      {zh->categories.regex_criteria({.regex = ".*x"}), "正则: .*x"},
      {zh->projects.regex_criteria({.regex = ".*x"}), "正则：.*x"},
      // The code-hosting account reads differently from the other connected accounts.
      {ja->integrations.github_connected_as({.username = "ada"}), "ada として接続済み"},
      {(*ja)["integrations.slack_connected_as"]->call({{"account", "ada"}}), "ada として連携中"},
      {ko->integrations.github_connected_as({.username = "ada"}), "ada(으)로 연결됨"},
      {zh->integrations.github_connected_as({.username = "ada"}), "已连接为 ada"},
      {(*zh)["integrations.jira_connected_as"]->call({{"account", "ada"}}), "已关联为 ada"},
      {zh->categories.reset_website_success({.domain = "x.io"}), zh->categories.reset_success({.appName = "x.io"})},
      // Keys a locale leaves to English answer in English, functions included.
      {ja->auth.password_digit, "Password must contain at least one digit"},
      {(*pt)["auth.password_length"]->text(), "Password must be at least 6 characters"},
      {ko->desktop_update.downloading({.percent = 5}), "Downloading update\u2026 5%"},
      {(*ko)["categories.reset_website_success"]->call({{"domain", "x.io"}}), "Reset override for \"x.io\" to default."},
      {ru->auth.password_symbol, "Пароль должен содержать хотя бы один специальный символ"},
  };
  for (const auto& [got, want] : kCases) EXPECT_EQ(got, want);

  // Onboarding texts kept in English are the locale's own entries; the rest of the flow is translated.
  for (const auto* root : {ja.get(), pt.get(), zh.get()}) {
    EXPECT_EQ(root->ownLookup("onboarding.next")->text(), "Continue");
    EXPECT_EQ(root->ownLookup("onboarding.back")->text(), "Back");
    EXPECT_NE(root->onboarding.title_data_prefs, "Where should your data live?");
  }
  EXPECT_FALSE(ko->ownLookup("onboarding.title_language"));
  EXPECT_EQ(ko->onboarding.title_language, "Choose Your Language");
  EXPECT_EQ(ru->onboarding.skip, "Пропустить настройку");
  EXPECT_FALSE(ko->ownLookup("desktop_update.checking"));
  EXPECT_TRUE(ru->ownLookup("desktop_update.checking"));
  for (const auto* root : {ja.get(), ko.get(), pt.get(), ru.get(), zh.get()}) {
    EXPECT_FALSE((*root)["tray"]);
    EXPECT_FALSE((*root)["Tray.quit"]);
    EXPECT_FALSE((*root)["tray.quit "]);
  }
}

}  // namespace
}  // namespace tovra

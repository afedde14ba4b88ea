// House rules every translated text keeps, checked over every text of the shipped German, Spanish, French
// and Italian tables: the product name, capitals, ellipses, and each language's own punctuation and form
// of address.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

const fs::path kDataDir = fs::path(TOVRA_TEST_DATA_DIR).parent_path().parent_path() / "app/i18n/data";

size_t count(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

bool hasLower(std::string_view text) {
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    if (g_unichar_islower(g_utf8_get_char(p))) return true;
  }
  return false;
}

bool allCaps(std::string_view text) {
  bool letters = false;
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (g_unichar_islower(c)) return false;
    letters = letters || g_unichar_isupper(c);
  }
  return letters;
}

// Words split at anything that is not a letter (UTF-8 letters included).
std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (g_unichar_isalpha(c)) {
      word.append(p, g_utf8_next_char(p) - p);
    } else if (!word.empty()) {
      out.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

struct Held {
  std::string path;
  std::string text;
  std::string english;
};

// Every text a shipped locale holds, beside the English one.
std::vector<Held> heldTexts(AppLocale locale) {
  std::vector<Held> out;
  if (!fs::exists(kDataDir / (std::string(languageCode(locale)) + ".json"))) return out;
  const i18n::LocaleTable& own = i18n::localeTable(locale);
  const i18n::LocaleTable& english = i18n::localeTable(AppLocale::en);
  for (int k = 0; k < kKeyCount; ++k) {
    if (const i18n::TextEntry* entry = own.find(k)) {
      out.push_back({std::string(kKeys[k].path), entry->text, english.find(k)->text});
    }
  }
  return out;
}

TEST(LocaleTextRules, NameCapitalsAndEllipsesFollowEnglish) {
  int covered = 0;
  for (AppLocale locale : {AppLocale::de, AppLocale::es, AppLocale::fr, AppLocale::it}) {
    std::vector<Held> texts = heldTexts(locale);
    if (texts.empty()) continue;
    ++covered;
    for (const Held& held : texts) {
      SCOPED_TRACE(std::string(languageCode(locale)) + " " + held.path + ": " + held.text);
      EXPECT_EQ(count(held.text, "Tovra"), count(held.english, "Tovra"));
      EXPECT_EQ(count(held.text, "TOVRA"), count(held.english, "TOVRA"));
      if (allCaps(held.english)) EXPECT_FALSE(hasLower(held.text)) << "English is in capitals";
      EXPECT_EQ(count(held.text, "\u2026") > 0, count(held.english, "\u2026") > 0);
      EXPECT_EQ(count(held.text, "...") > 0, count(held.english, "...") > 0);
    }
  }
  EXPECT_GE(covered, 2);
}

// Each '?' and '!' closes an opening '¿' or '¡' of its own (texts kept in English excepted).
TEST(LocaleTextRules, SpanishQuestionsAndExclamationsOpenWithInvertedMarks) {
  for (const Held& held : heldTexts(AppLocale::es)) {
    if (held.text == held.english) continue;
    SCOPED_TRACE(held.path + ": " + held.text);
    for (auto [open, close] : {std::pair<std::string_view, char>{"\u00bf", '?'}, {"\u00a1", '!'}}) {
      int depth = 0;
      for (size_t i = 0; i < held.text.size(); ++i) {
        if (held.text.compare(i, open.size(), open) == 0) ++depth;
        if (held.text[i] == close) {
          EXPECT_GT(depth, 0) << "'" << close << "' without its opening mark";
          --depth;
        }
      }
      EXPECT_EQ(depth, 0);
    }
  }
}

// French sets an ordinary space before : ; ? ! and %, except inside a URL or a scope name ("stars:read").
TEST(LocaleTextRules, FrenchSpacesBeforeHighPunctuation) {
  for (const Held& held : heldTexts(AppLocale::fr)) {
    const std::string& text = held.text;
    for (size_t i = 1; i < text.size(); ++i) {
      if (std::string_view(":;?!%").find(text[i]) == std::string_view::npos) continue;
      bool insideWord = i + 1 < text.size() && (g_ascii_isalnum(text[i + 1]) || text[i + 1] == '/');
      if (insideWord) continue;
      EXPECT_EQ(text[i - 1], ' ') << held.path << ": no ordinary space before '" << text[i] << "' in " << text;
    }
  }
}

// German: "Sie" everywhere but in these texts, which say "du"; no text mixes the two.
const std::set<std::string_view> kGermanDuKeys = {
    "dashboard.accessibility_permission_desc", "categories.classification_hint", "calendar.details_empty",
    "feedback.settings_tile_subtitle", "feedback.message_hint", "feedback.include_context_subtitle",
    "feedback.validation_empty", "feedback.submit_failed", "feedback.success_message",
    "preferences.backup_section_subtitle", "preferences.backup_token_dialog_body", "preferences.backup_connect_failed",
    "preferences.backup_restore_toast", "preferences.backup_failed_toast", "preferences.storage_cloud_desc",
    "preferences.ai_mail_summary_subtitle", "preferences.ai_mail_summary_requires_cloud",
    "preferences.mcp_server_subtitle", "preferences.mcp_connect_agent_subtitle", "preferences.mcp_connect_success",
    "preferences.mcp_connect_cli_missing", "preferences.mcp_connect_not_installed", "integrations.subtitle",
    "integrations.empty_state_subtitle", "onboarding.subtitle_language", "onboarding.title_data_prefs",
    "onboarding.subtitle_data_prefs",
};

bool isDuWord(const std::string& word) {
  static const std::set<std::string> kDu = {"du", "Du", "dich", "Dich", "dir", "Dir"};
  return kDu.contains(word) || word.starts_with("dein") || word.starts_with("Dein");
}

bool isFormalWord(const std::string& word) {
  return word == "Ihnen" || word == "Ihr" || word == "Ihre" || word == "Ihren" || word == "Ihrem" ||
         word == "Ihrer" || word == "Ihres";
}

// "Sie" in the middle of a sentence is the formal address; at a sentence's start it may be "they".
bool hasFormalSie(std::string_view text) {
  for (size_t at = text.find("Sie"); at != std::string_view::npos; at = text.find("Sie", at + 1)) {
    bool wordStart = at == 0 || text[at - 1] == ' ';
    bool wordEnd = at + 3 == text.size() || !g_ascii_isalpha(text[at + 3]);
    if (!wordStart || !wordEnd || at == 0) continue;
    size_t before = text.find_last_not_of(' ', at - 1);
    if (before != std::string_view::npos && std::string_view(".!?:").find(text[before]) == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

TEST(LocaleTextRules, GermanSaysDuOnlyWhereItShould) {
  ASSERT_EQ(kGermanDuKeys.size(), 27u);
  std::vector<Held> texts = heldTexts(AppLocale::de);
  ASSERT_FALSE(texts.empty());
  for (const Held& held : texts) {
    SCOPED_TRACE(held.path + ": " + held.text);
    std::vector<std::string> words = wordsOf(held.text);
    bool du = std::any_of(words.begin(), words.end(), isDuWord);
    bool formal = std::any_of(words.begin(), words.end(), isFormalWord) || hasFormalSie(held.text);
    if (kGermanDuKeys.contains(held.path)) {
      EXPECT_FALSE(formal) << "a du text addresses the user formally";
    } else {
      EXPECT_FALSE(du) << "only the listed texts say du";
    }
  }
}

// German sets the em dash in messages and the en dash in explanations, each with spaces, in these texts only.
TEST(LocaleTextRules, GermanDashesStandWhereTheyBelong) {
  const std::set<std::string> kEmDash = {
      "tray.tooltip", "feedback.include_context_subtitle", "feedback.success_message",
      "preferences.backup_connect_failed", "preferences.backup_restore_toast", "preferences.backup_failed_toast",
      "preferences.backup_restore_failed_toast"};
  const std::set<std::string> kEnDash = {
      "dashboard.accessibility_permission_desc", "categories.classification_hint", "projects.subtitle",
      "preferences.ai_mail_summary_requires_cloud", "preferences.mcp_connect_agent_subtitle"};
  std::set<std::string> em, en;
  for (const Held& held : heldTexts(AppLocale::de)) {
    if (held.text.find("\u2014") != std::string::npos) {
      em.insert(held.path);
      EXPECT_NE(held.text.find(" \u2014 "), std::string::npos) << held.path;
    }
    if (held.text.find("\u2013") != std::string::npos) {
      en.insert(held.path);
      EXPECT_NE(held.text.find(" \u2013 "), std::string::npos) << held.path;
    }
  }
  EXPECT_EQ(em, kEmDash);
  EXPECT_EQ(en, kEnDash);
}

}  // namespace
}  // namespace tovra

// House rules every translated text keeps, checked over every text of every shipped table: the product
// name, capitals, ellipses, and each language's own punctuation, spacing and form of address.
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
  for (AppLocale locale : kAppLocales) {
    if (locale == AppLocale::en) continue;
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
      "preferences.backup_restore_failed_toast", "preferences.backup_restore_other_account_toast",
      "preferences.backup_restore_not_database_toast", "preferences.backup_restore_newer_version_toast"};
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

// ---- Japanese, Korean, Chinese, Russian, Portuguese ----

std::vector<gunichar> codepoints(std::string_view text) {
  std::vector<gunichar> out;
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    out.push_back(g_utf8_get_char(p));
  }
  return out;
}

gunichar lastChar(std::string_view text) { return text.empty() ? 0 : codepoints(text).back(); }

bool isFullWidthMark(gunichar c) { return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF); }

bool isHan(gunichar c) { return c >= 0x4E00 && c <= 0x9FFF; }

// Translated texts only: a text kept in English follows the English rules.
std::vector<Held> translatedTexts(AppLocale locale) {
  std::vector<Held> out;
  for (Held& held : heldTexts(locale)) {
    if (held.text != held.english) out.push_back(std::move(held));
  }
  return out;
}

// Japanese and Chinese end a sentence with the full-width mark of the English one; an ellipsis stays as
// English has it, and a text that English ends without a mark ends without one.
TEST(LocaleTextRules, JapaneseAndChineseEndWithTheFullWidthMarkOfTheEnglishOne) {
  struct Rule {
    AppLocale locale;
    gunichar afterColon;
  };
  for (Rule rule : {Rule{AppLocale::ja, ':'}, Rule{AppLocale::zh, 0xFF1A}}) {
    std::vector<Held> texts = translatedTexts(rule.locale);
    ASSERT_FALSE(texts.empty());
    for (const Held& held : texts) {
      SCOPED_TRACE(std::string(languageCode(rule.locale)) + " " + held.path + ": " + held.text);
      if (held.english.ends_with("...") || held.english.ends_with("\u2026")) {
        EXPECT_TRUE(held.text.ends_with(held.english.ends_with("...") ? "..." : "\u2026"));
        continue;
      }
      gunichar want = 0;
      switch (held.english.back()) {
        case '.': want = 0x3002; break;  // 。
        case '?': want = 0xFF1F; break;  // ？
        case '!': want = 0xFF01; break;  // ！
        case ':': want = rule.afterColon; break;
      }
      gunichar last = lastChar(held.text);
      if (want) {
        EXPECT_EQ(last, want);
      } else {
        for (gunichar mark : {gunichar(0x3002), gunichar(0xFF1F), gunichar(0xFF01), gunichar(0xFF1A), gunichar('.'),
                              gunichar('?'), gunichar('!'), gunichar(':')}) {
          EXPECT_NE(last, mark) << "English ends without a mark";
        }
      }
    }
  }
}

// Japanese: full-width 、。？！ and ASCII spaces only; the projects screen writes full-width colons and
// brackets, the categories and dashboard screens ASCII ones with a space before the bracket.
TEST(LocaleTextRules, JapaneseMarksColonsAndBracketsFollowTheirScreen) {
  for (const Held& held : translatedTexts(AppLocale::ja)) {
    SCOPED_TRACE(held.path + ": " + held.text);
    EXPECT_EQ(held.text.find("\u3000"), std::string::npos) << "full-width space";
    EXPECT_EQ(held.text.find_first_of(",!?"), std::string::npos) << "ASCII sentence mark";
    const bool projects = held.path.starts_with("projects.");
    if (projects) {
      EXPECT_EQ(held.text.find_first_of("()"), std::string::npos);
      EXPECT_EQ(held.text.find(':'), std::string::npos);
    }
    if (held.path.starts_with("categories.") || held.path.starts_with("dashboard.")) {
      EXPECT_EQ(held.text.find("\uff08"), std::string::npos);
      EXPECT_EQ(held.text.find("\uff1a"), std::string::npos);
      for (size_t at = held.text.find('('); at != std::string::npos; at = held.text.find('(', at + 1)) {
        EXPECT_TRUE(at > 0 && held.text[at - 1] == ' ') << "no space before the bracket";
      }
    }
    // A colon of the sentence is followed by a space (one inside a scope name or address is not).
    for (size_t at = held.text.find(':'); at != std::string::npos; at = held.text.find(':', at + 1)) {
      if (at + 1 == held.text.size() || held.text[at + 1] == '/' || g_ascii_isalpha(held.text[at + 1])) continue;
      EXPECT_EQ(held.text[at + 1], ' ');
    }
  }
}

// Korean writes ASCII punctuation only and ends with the mark English ends with, or with none.
TEST(LocaleTextRules, KoreanUsesAsciiPunctuationAndEndsAsEnglishDoes) {
  std::vector<Held> texts = translatedTexts(AppLocale::ko);
  ASSERT_FALSE(texts.empty());
  for (const Held& held : texts) {
    SCOPED_TRACE(held.path + ": " + held.text);
    for (gunichar c : codepoints(held.text)) EXPECT_FALSE(isFullWidthMark(c)) << "U+" << std::hex << c;
    const std::string_view kMarks = ".?!:";
    const char english = held.english.back();
    const char own = held.text.back();
    if (kMarks.find(english) != std::string_view::npos) {
      EXPECT_EQ(own, english);
    } else {
      EXPECT_EQ(kMarks.find(own), std::string_view::npos) << "English ends without a mark";
    }
  }
}

// Chinese: a space between Han characters and a Latin word, a number or an inserted value, none next to a
// full-width mark; half-width brackets and colons only where the screen or a message form keeps them.
TEST(LocaleTextRules, ChineseSpacesLatinFromHanAndKeepsHalfWidthMarksWhereTheyBelong) {
  const std::set<std::string> kJoinedWithoutSpace = {"dashboard.focus_score", "auth.signup_agreement"};
  const std::set<std::string> kHalfWidthBrackets = {
      "dashboard.uncategorized", "dashboard.reclassify_activity", "categories.app_name_label",
      "categories.url_domain_label", "categories.window_regex_label", "categories.criteria_error",
      "categories.custom_overrides_section", "categories.system_taxonomy_section",
      "preferences.theme_platform_system", "preferences.dialog_exclusion_add_hint"};
  const std::set<std::string> kHalfWidthColons = {
      "dashboard.focus_error", "dashboard.error", "dashboard.timeline_error", "settings.reset_failed",
      "auth.google_failed", "auth.apple_failed", "categories.app_criteria", "categories.domain_criteria",
      "categories.regex_criteria"};
  const std::set<std::string> kStraightQuotes = {"dashboard.mapping_success", "categories.reset_success",
                                                 "categories.reset_website_success"};
  std::vector<Held> texts = translatedTexts(AppLocale::zh);
  ASSERT_FALSE(texts.empty());
  for (const Held& held : texts) {
    SCOPED_TRACE(held.path + ": " + held.text);
    const std::vector<gunichar> cs = codepoints(held.text);
    for (size_t i = 0; i + 1 < cs.size(); ++i) {
      auto latin = [](gunichar c) { return c < 0x80 && (g_ascii_isalnum(c) || c == '{' || c == '}'); };
      bool touching = (isHan(cs[i]) && latin(cs[i + 1])) || (latin(cs[i]) && isHan(cs[i + 1]));
      if (!kJoinedWithoutSpace.contains(held.path)) EXPECT_FALSE(touching) << "no space at " << i;
      bool spaceAtMark = (cs[i] == ' ' && isFullWidthMark(cs[i + 1])) || (isFullWidthMark(cs[i]) && cs[i + 1] == ' ');
      EXPECT_FALSE(spaceAtMark) << "space beside a full-width mark at " << i;
    }
    EXPECT_EQ(held.text.find_first_of(",;!?"), std::string::npos) << "ASCII sentence mark";
    if (!kHalfWidthBrackets.contains(held.path)) EXPECT_EQ(held.text.find('('), std::string::npos);
    if (!kStraightQuotes.contains(held.path)) EXPECT_EQ(held.text.find('"'), std::string::npos);
    for (size_t at = held.text.find(':'); at != std::string::npos; at = held.text.find(':', at + 1)) {
      if (at + 1 < held.text.size() && (held.text[at + 1] == '/' || g_ascii_isalpha(held.text[at + 1]))) continue;
      EXPECT_TRUE(kHalfWidthColons.contains(held.path)) << "half-width colon";
    }
  }
}

// Russian: the polite "вы" only, ё where the word has it, the product name never inflected, and a label
// quoted in guillemets is exactly the text of a key that shows it.
TEST(LocaleTextRules, RussianIsPoliteWritesYoAndQuotesLabelsExactly) {
  const std::set<std::string> kFamiliar = {"ты", "тебя", "тебе", "тобой", "твой", "твоя", "твоё", "твое", "твои",
                                           "твоего", "твоей", "твоих", "твоим", "твоему", "твою"};
  const std::set<std::string> kWithoutYo = {"еще", "подключен", "учет", "учета", "отчет", "отчеты", "отчетов"};
  std::vector<Held> texts = translatedTexts(AppLocale::ru);
  ASSERT_FALSE(texts.empty());
  std::set<std::string> allTexts;
  for (const Held& held : heldTexts(AppLocale::ru)) allTexts.insert(held.text);
  for (const Held& held : texts) {
    SCOPED_TRACE(held.path + ": " + held.text);
    for (const std::string& word : wordsOf(held.text)) {
      gchar* lower = g_utf8_strdown(word.c_str(), -1);
      EXPECT_FALSE(kFamiliar.contains(lower)) << "familiar form " << word;
      EXPECT_FALSE(kWithoutYo.contains(lower)) << "ё missing in " << word;
      g_free(lower);
    }
    for (size_t at = held.text.find("Tovra"); at != std::string::npos; at = held.text.find("Tovra", at + 1)) {
      const char* after = held.text.c_str() + at + 5;
      EXPECT_FALSE(*after && g_unichar_isalpha(g_utf8_get_char(after))) << "inflected product name";
    }
    for (size_t open = held.text.find("\u00ab"); open != std::string::npos; open = held.text.find("\u00ab", open + 1)) {
      size_t close = held.text.find("\u00bb", open);
      ASSERT_NE(close, std::string::npos);
      std::string label = held.text.substr(open + 2, close - open - 2);
      EXPECT_TRUE(allTexts.contains(label)) << "«" << label << "» is no key's text";
    }
  }
}

// Russian is in sentence case where English capitalises every word: a later word starts with a capital
// only after a sentence's end or an opening quote, in an abbreviation, or in the name of a calendar service
// or of the updated terms.
TEST(LocaleTextRules, RussianWritesSentenceCase) {
  const std::set<std::string> kCapitalAfterBracketOrSlash = {"dashboard.uncategorized", "onboarding.role_writer",
                                                             "onboarding.role_other"};
  const std::set<std::string> kStartsInLowerCase = {"calendar.all_day", "calendar.untitled_event",
                                                    "calendar.more_count"};
  for (const Held& held : translatedTexts(AppLocale::ru)) {
    if (allCaps(held.text) || kCapitalAfterBracketOrSlash.contains(held.path)) continue;
    SCOPED_TRACE(held.path + ": " + held.text);
    const gunichar first = codepoints(held.text).front();
    const bool cyrillic = first >= 0x0400 && first <= 0x04FF;  // a Latin name keeps its own case (iCloud)
    if (cyrillic && !kStartsInLowerCase.contains(held.path)) EXPECT_TRUE(g_unichar_isupper(first));
    const std::vector<std::string> words = wordsOf(held.text);
    size_t searchFrom = 0;
    for (const std::string& word : words) {
      const size_t at = held.text.find(word, searchFrom);
      searchFrom = at + word.size();
      if (at == 0 || !g_unichar_isupper(g_utf8_get_char(word.c_str())) || allCaps(word)) continue;
      if (word[0] > 0 && word[0] < 0x80) continue;  // a Latin name
      const size_t before = held.text.find_last_not_of(' ', at - 1);
      if (before == std::string::npos || std::string_view(".!?\"").find(held.text[before]) != std::string_view::npos ||
          (before >= 1 && held.text.compare(before - 1, 2, "\u00ab") == 0)) {
        continue;
      }
      const bool name = word.starts_with("Календар") ||
                        (held.path.starts_with("remote_config.") && word.starts_with("Услови"));
      EXPECT_TRUE(name) << "capital inside a sentence: " << word;
    }
  }
}

// Brazilian Portuguese says "você", never "tu".
TEST(LocaleTextRules, PortugueseSaysVoceNeverTu) {
  const std::set<std::string> kTu = {"tu", "Tu", "te", "ti", "contigo", "teu", "tua", "teus", "tuas", "Teu", "Tua"};
  std::vector<Held> texts = translatedTexts(AppLocale::pt);
  ASSERT_FALSE(texts.empty());
  for (const Held& held : texts) {
    for (const std::string& word : wordsOf(held.text)) {
      EXPECT_FALSE(kTu.contains(word)) << held.path << ": " << held.text;
    }
  }
}

}  // namespace
}  // namespace tovra

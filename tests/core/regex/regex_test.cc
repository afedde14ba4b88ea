#include "app/core/regex/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tovra {
namespace {

TEST(Regex, InvalidPatternNeverMatchesAndNeverThrows) {
  for (const char* pattern : {"[", "(", "a)", "*a", "a{2}{3}", "\\", "(?i)slack", "(?#comment)x", "a++", "a*+", "a??+",
                              "(?<n>a)(?<n>b)", "\xff"}) {
    Regex re(pattern);
    EXPECT_FALSE(re.valid()) << pattern;
    EXPECT_FALSE(re.error().empty()) << pattern;
    EXPECT_FALSE(re.hasMatch(pattern)) << pattern;
    EXPECT_FALSE(re.hasMatch("")) << pattern;
    EXPECT_EQ(re.firstMatch("[ ( a) x slack"), std::nullopt) << pattern;
  }
}

TEST(Regex, SearchesAnywhereIgnoringCaseByDefault) {
  struct Case {
    const char* pattern;
    const char* subject;
    bool want;
  };
  const Case cases[] = {
      {"slack", "SLACK | general", true},
      {"Slack", "#random - slack", true},
      {"hub", "GitHub Desktop", true},
      {"^hub", "GitHub Desktop", false},
      {"jira.*board", "JIRA - Sprint Board", true},
      {"caf\xC3\xA9", "CAF\xC3\x89 menu", true},          // é matches É
      {"\xC3\xBC" "ber", "\xC3\x9C" "BERSICHT", true},    // ü matches Ü
      {"stra\xC3\x9F" "e", "STRASSE", false},             // no multi-letter folding
      {"", "anything", true},
      {"x", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Regex(c.pattern).hasMatch(c.subject), c.want) << c.pattern << " / " << c.subject;
}

TEST(Regex, CaseSensitiveWhenAsked) {
  const Regex re("Slack", Regex::Case::sensitive);
  EXPECT_TRUE(re.hasMatch("Slack"));
  EXPECT_FALSE(re.hasMatch("slack"));
}

TEST(Regex, FirstMatchGivesGroupsAndOffsets) {
  const Regex host(
      "(?:https?://)?(?:www\\.)?([a-zA-Z0-9][-a-zA-Z0-9]*\\.[a-zA-Z0-9.-]+|localhost)(?::\\d+)?");
  struct Case {
    const char* subject;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"Pull requests \xC2\xB7 github.com", "github.com"},
      {"https://www.Example.com:8080/path", "Example.com"},
      {"http://localhost:3000", "localhost"},
      {"Inbox (3) - Mail", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto m = host.firstMatch(c.subject);
    EXPECT_EQ(m ? m->group(1) : std::nullopt, c.want) << c.subject;
  }

  const Regex userId("[?&]user_id=eq\\.([^&]+)", Regex::Case::sensitive);
  const std::string url = "/rest/v1/sessions?select=*&user_id=eq.abc-123&limit=5";
  const auto m = userId.firstMatch(url);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->group(1), "abc-123");
  EXPECT_EQ(url.substr(m->start, m->end - m->start), "&user_id=eq.abc-123");
  EXPECT_EQ(m->group(0), "&user_id=eq.abc-123");
  EXPECT_EQ(m->group(7), std::nullopt);

  const auto alt = Regex("(a)|(b)").firstMatch("xb");
  ASSERT_TRUE(alt.has_value());
  EXPECT_EQ(alt->group(1), std::nullopt);  // took no part
  EXPECT_EQ(alt->group(2), "b");
}

// Where JavaScript and PCRE2 read the same text differently, the JavaScript meaning holds.
TEST(Regex, FollowsJavaScriptSyntax) {
  struct Case {
    const char* pattern;
    const char* subject;
    bool want;
  };
  const Case cases[] = {
      {"a.c", "abc", true},
      {"a.c", "a\nc", false},
      {"a.c", "a\rc", false},
      {"^abc$", "abc\n", false},  // $ is the very end
      {"^abc$", "abc", true},
      {"\\s", "a\xC2\xA0" "b", true},  // no-break space is whitespace
      {"a\\Sb", "a\xC2\xA0" "b", false},
      {"[\\s]", "\xE3\x80\x80", true},  // ideographic space
      {"\\v", "\x0b", true},
      {"\\v", "\n", false},
      {"\\z", "z", true},  // unknown escapes are the letter itself
      {"\\Qa", "Qa", true},
      {"\\p{L}", "p{L}", true},
      {"a{,2}", "a{,2}", true},  // not a quantifier: literal
      {"a{2}", "xaa", true},
      {"a{2}", "xa", false},
      {"[^]", "x", true},
      {"[]", "x", false},
      {"[[:alpha:]]", "a]", true},  // a class of "[:alph" then "]", not a POSIX class
      {"[[:alpha:]]", "a", false},
      {"\\u0041", "a", true},
      {"\\x41", "A", true},
      {"(a)?b\\1", "b", true},  // a backreference to an unset group matches empty
      {"(?<year>\\d{4})-\\k<year>", "2024-2024", true},
      {"(?<=a)b", "ab", true},
      {"(?<=a)b", "cb", false},
      {"(?!x)y", "y", true},
      {"a+?", "aaa", true},
      {"\\bcode\\b", "VS Code - main.cc", true},
      {"\\d+", "\xD9\xA3", false},  // \d is ASCII only
  };
  for (const auto& c : cases) {
    const Regex re(c.pattern);
    EXPECT_TRUE(re.valid()) << c.pattern << ": " << re.error();
    EXPECT_EQ(re.hasMatch(c.subject), c.want) << c.pattern << " / " << c.subject;
  }
}

TEST(Regex, InvalidUtf8InTheSubjectIsMatchedAround) {
  const Regex re("b");
  EXPECT_TRUE(re.hasMatch("a\xff" "b"));
  EXPECT_FALSE(re.hasMatch("a\xff" "c"));
}

TEST(Regex, RunawayBacktrackingStopsAsNoMatch) {
  const std::string as(64, 'a');
  EXPECT_FALSE(Regex("(a+)+$").hasMatch(as + "b"));
  EXPECT_FALSE(Regex("(x+x+)+y").hasMatch(std::string(5000, 'x')));
  EXPECT_FALSE(Regex("(a|aa)*c").hasMatch(std::string(2000, 'a')));
  // The same patterns still match where a match exists.
  EXPECT_TRUE(Regex("(a+)+$").hasMatch(as));
}

TEST(Regex, CompiledOnceUsableFromManyThreads) {
  const Regex re("(\\w+)@(\\w+)\\.com");
  const Regex copy = re;
  std::vector<std::thread> threads;
  std::vector<int> hits(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&copy, &hits, t] {
      for (int i = 0; i < 500; ++i) {
        const auto m = copy.firstMatch("mail to user" + std::to_string(i) + "@example.com now");
        if (m && m->group(1) == "user" + std::to_string(i)) ++hits[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int h : hits) EXPECT_EQ(h, 500);
  EXPECT_TRUE(re.hasMatch("a@b.com"));
}

}  // namespace
}  // namespace tovra

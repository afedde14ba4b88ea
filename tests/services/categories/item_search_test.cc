#include "app/services/categories/item_search.h"

#include <gtest/gtest.h>

#include "app/services/categories/colour_text.h"

namespace tovra {
namespace {

TEST(ItemSearch, TheQueryIsTrimmedAndLowerCasedAndMatchesInsideNames) {
  const std::vector<std::string> apps = {"Code", "Firefox", "VS Code", "code-server"};
  struct Case {
    const char* field;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {" CODE ", {"Code", "VS Code", "code-server"}},
      {"", {"Code", "Firefox", "VS Code", "code-server"}},
      {"   ", {"Code", "Firefox", "VS Code", "code-server"}},
      {"zzz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(filterItems(apps, searchQuery(c.field)), c.want) << "'" << c.field << "'";
}

TEST(ColourText, SixDigitsAreOpaqueEightCarryAlphaAndAnythingElseIsGrey) {
  struct Case {
    const char* text;
    std::uint32_t want;
  };
  const Case cases[] = {
      {"#4CAF50", 0xFF4CAF50}, {"4caf50", 0xFF4CAF50}, {"80112233", 0x80112233}, {"#80112233", 0x80112233},
      {"#abc", kUnparsedColour}, {"", kUnparsedColour}, {"#4CAF5G", kUnparsedColour}, {"red", kUnparsedColour},
      {"#12", kUnparsedColour}, {"4caf#50", kUnparsedColour}, {"##4caf50", kUnparsedColour}, {"+4caf50", kUnparsedColour},
  };
  for (const auto& c : cases) EXPECT_EQ(parseColourText(c.text).value_or(kUnparsedColour), c.want) << c.text;
}

}  // namespace
}  // namespace tovra

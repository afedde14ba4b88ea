#include "app/services/dashboard/compact_duration.h"

#include <gtest/gtest.h>

#include "app/services/categories/colour_text.h"

namespace tovra {
namespace {

TEST(CompactDuration, SecondsUnderAMinuteThenWholeMinutesThenHours) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0s"}, {45, "45s"}, {60, "1m"}, {119, "1m"}, {3599, "59m"}, {3600, "1h 0m"}, {7500, "2h 5m"}, {7559, "2h 5m"}};
  for (const auto& [seconds, want] : cases) EXPECT_EQ(formatCompactDuration(seconds), want) << seconds;
}

TEST(CategoryColor, SixDigitsAreOpaqueAndUnreadableTextIsGrey) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"#10ac84", 0xFF10AC84}, {"10ac84", 0xFF10AC84}, {"#8010ac84", 0x8010AC84},
      {"", kUnparsedColour}, {"#zzzzzz", kUnparsedColour}, {"#12", kUnparsedColour},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parseColourText(text).value_or(kUnparsedColour), want) << text;
}

}  // namespace
}  // namespace tovra

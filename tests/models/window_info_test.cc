#include "app/models/window_info.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tovra::models {
namespace {

TEST(WindowInfo, FromMapReadsTheProbeReply) {
  struct Case {
    const char* what;
    EncodableMap reply;
    WindowInfo want;
  };
  const Case cases[] = {
      {"empty reply", {}, {"Unknown", "Unknown", std::nullopt}},
      {"nulls", {{"appName", EncodableValue()}, {"title", EncodableValue()}, {"url", EncodableValue()}},
       {"Unknown", "Unknown", std::nullopt}},
      {"browser", {{"appName", "Firefox"}, {"title", "Inbox"}, {"url", "mail.example.com"}, {"bundleId", "org.moz"}},
       {"Firefox", "Inbox", "mail.example.com"}},
      {"no url", {{"appName", "Terminal"}, {"title", ""}}, {"Terminal", "", std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowInfo::fromMap(c.reply), c.want) << c.what;

  for (const char* key : {"appName", "title", "url"})
    EXPECT_THROW(WindowInfo::fromMap({{key, std::int64_t{3}}}), std::invalid_argument) << key;
}

TEST(WindowInfo, EqualityHashAndText) {
  const WindowInfo a{"Code", "main.cc", std::nullopt};
  const WindowInfo b{"Code", "main.cc", "x"};
  EXPECT_NE(a, b);
  std::unordered_set<WindowInfo> seen{a, a, b};
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(a.toString(), "WindowInfo(appName: Code, windowTitle: main.cc, url: null)");
  EXPECT_EQ(b.toString(), "WindowInfo(appName: Code, windowTitle: main.cc, url: x)");
}

}  // namespace
}  // namespace tovra::models

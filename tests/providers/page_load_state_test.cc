#include "app/providers/page_load_state.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

TEST(PageLoadState, AListWithoutValueShowsProgressBeforeAnyErrorAndOnlyPrefixedErrorsShow) {
  const PageList loaded{true, false, "", "Error loading apps: "};
  const PageList neverLoaded{false, true, "offline", "Error loading categories: "};
  const PageList reloadFailed{true, true, "disk I/O error", "Error loading rules: "};
  const PageList settingsFailed{true, true, "disk I/O error", std::nullopt};
  using Kind = PageLoadState::Kind;
  struct Case {
    const char* what;
    std::vector<PageList> lists;
    Kind kind;
    std::string message;
  };
  const Case cases[] = {
      {"all loaded", {loaded, loaded}, Kind::content, ""},
      {"a failure before any value is still loading", {reloadFailed, neverLoaded}, Kind::loading, ""},
      {"a failed reload shows its prefix", {loaded, reloadFailed}, Kind::error, "Error loading rules: disk I/O error"},
      {"the settings' failure has no text", {loaded, settingsFailed}, Kind::content, ""},
  };
  for (const auto& c : cases) {
    const auto state = pageLoadState(c.lists);
    EXPECT_EQ(state.kind, c.kind) << c.what;
    EXPECT_EQ(state.message, c.message) << c.what;
  }
}

}  // namespace
}  // namespace tovra

// The side panel's parts by segment and source, the menu's names and the mini month's chevrons.
#include "app/services/calendar/backlog_panel_rules.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

using namespace backlog_panel;

TEST(BacklogPanelRules, TheSegmentAndSourceDecideMenuQuickAddAndList) {
  const std::vector<std::string> none;
  const std::vector<std::string> github = {"github"};
  const struct {
    const char* what;
    bool done;
    std::string source;
    std::vector<std::string> connected;
    bool menu, quickAdd;
    ListKind list;
    bool draggable;
  } cases[] = {
      {"no source", false, "tovra", none, false, true, ListKind::backlog, true},
      {"github connected, own tasks", false, "tovra", github, true, true, ListKind::backlog, true},
      {"github chosen", false, "github", github, true, false, ListKind::source, true},
      {"done with github chosen", true, "github", github, false, true, ListKind::completed, false},
  };
  for (const auto& c : cases) {
    const Parts p = partsFor(c.done, c.source, c.connected);
    EXPECT_EQ(p.sourceMenu, c.menu) << c.what;
    EXPECT_EQ(p.quickAdd, c.quickAdd) << c.what;
    EXPECT_EQ(p.list, c.list) << c.what;
    EXPECT_EQ(p.draggableRows, c.draggable) << c.what;
  }
  EXPECT_EQ(sourceName("teams"), "Microsoft Teams");
  EXPECT_EQ(sourceName("elsewhere"), "elsewhere");
}

TEST(BacklogPanelRules, TheChevronsStepToTheFirstOfTheNeighbouringMonthAcrossTheYear) {
  const struct {
    DateTime day;
    DateTime next;
    DateTime previous;
  } cases[] = {
      {DateTime::local(2026, 1, 31), DateTime::local(2026, 2, 1), DateTime::local(2025, 12, 1)},
      {DateTime::local(2026, 12, 15), DateTime::local(2027, 1, 1), DateTime::local(2026, 11, 1)},
      {DateTime::local(2026, 3, 31), DateTime::local(2026, 4, 1), DateTime::local(2026, 2, 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(followingMonthStart(c.day).microsecondsSinceEpoch(), c.next.microsecondsSinceEpoch());
    EXPECT_EQ(previousMonthStart(c.day).microsecondsSinceEpoch(), c.previous.microsecondsSinceEpoch());
  }
}

}  // namespace
}  // namespace tovra

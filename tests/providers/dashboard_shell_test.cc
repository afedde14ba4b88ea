// The dashboard shell's pure answers: screen names, the rail's entries and the avatar's texts.
#include "app/providers/dashboard_shell.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

using Shell = DashboardShell;

TEST(DashboardShellNames, EachIndexReportsItsScreen) {
  struct Case {
    int index;
    SettingsSection section;
    const char* name;
  };
  const Case cases[] = {
      {Shell::kDashboard, SettingsSection::general, "DashboardScreen"},
      {Shell::kReports, SettingsSection::general, "ReportsScreen"},
      {Shell::kCategories, SettingsSection::general, "CategoriesScreen"},
      {Shell::kSettings, SettingsSection::tracking, "SettingsScreen"},
      {Shell::kSettings, SettingsSection::account, "ProfileScreen"},
      {Shell::kCalendar, SettingsSection::account, "CalendarScreen"},
      {Shell::kIntegrations, SettingsSection::general, "IntegrationsScreen"},
      {Shell::kProjects, SettingsSection::general, "ProjectsScreen"},
      {6, SettingsSection::general, "DashboardScreen"},  // no screen of its own
      {-1, SettingsSection::general, "DashboardScreen"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shell::screenNameFor(c.index, c.section), c.name) << c.index;
  }
}

TEST(DashboardShellRail, ProjectsAppearOnlyWhenSwitchedOnBetweenCategoriesAndIntegrations) {
  EXPECT_EQ(Shell::topIndices(false), (std::vector<int>{0, 1, 4, 2, 5}));
  EXPECT_EQ(Shell::topIndices(true), (std::vector<int>{0, 1, 4, 2, 7, 5}));
}

TEST(DashboardShellRail, TheAvatarShowsTwoCharactersOfTheAddressInCapitals) {
  EXPECT_EQ(Shell::initialsFor(std::string("ann@example.com")), "AN");
  EXPECT_EQ(Shell::initialsFor(std::string("élan@example.com")), "ÉL");  // characters, not bytes
  EXPECT_EQ(Shell::initialsFor(std::string("x")), "X");
  EXPECT_EQ(Shell::initialsFor(std::nullopt), "U");
  EXPECT_EQ(Shell::initialsFor(std::string()), "U");
  EXPECT_EQ(Shell::initialsFor(std::string("\xff\xfe@bad")), "U");

  EXPECT_EQ(Shell::userLabelFor(std::string("ann@example.com"), "Offline User"), "ann@example.com");
  EXPECT_EQ(Shell::userLabelFor(std::nullopt, "Offline User"), "Offline User");
}

}  // namespace
}  // namespace tovra

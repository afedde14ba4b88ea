#include "app/services/categories/project_editing.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

using models::Project;
using models::ProjectAssignmentRule;

TEST(ProjectEditing, ActiveProjectsComeFirstThenByLowerCasedName) {
  const std::vector<Project> projects = {{.id = "b", .displayName = "beta"},
                                         {.id = "A", .displayName = "Alpha", .archived = true},
                                         {.id = "a", .displayName = "alpha"}};
  std::vector<std::string> names;
  for (const auto& p : projectsInListOrder(projects)) names.push_back(p.displayName);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "Alpha"}));
  EXPECT_TRUE(activeProjects({{.displayName = "x", .archived = true}}).empty()) << "all archived: no target";
}

TEST(ProjectEditing, ASaveKeepsWhatAnEditMustKeepAndStoresABlankClientAsNone) {
  const DateTime now = DateTime::local(2026, 3, 5, 9);
  const Project edited{.id = "p1", .userId = "owner", .displayName = "Old", .colorHex = "#123456", .archived = true,
                       .createdAt = DateTime::local(2026, 1, 1)};
  const Project saved = projectToSave({"Acme", "", "#2196F3", true}, edited, "u1", now);
  EXPECT_EQ(saved.id, "p1");
  EXPECT_EQ(saved.userId, "owner");
  EXPECT_TRUE(saved.archived);
  EXPECT_EQ(saved.createdAt, DateTime::local(2026, 1, 1));
  EXPECT_EQ(saved.updatedAt, now);
  EXPECT_FALSE(saved.clientName);
  EXPECT_EQ(saved.colorHex, "#2196F3");

  const Project fresh = projectToSave({"New", "Client", kProjectPalette[0], false}, std::nullopt, "u1", now);
  EXPECT_NE(fresh.id, std::nullopt);
  EXPECT_EQ(fresh.userId, "u1");
  EXPECT_FALSE(fresh.archived);
  EXPECT_EQ(fresh.createdAt, now);
  EXPECT_EQ(fresh.clientName, "Client");
  EXPECT_EQ(fresh.colorHex, "#4CAF50");
}

TEST(ProjectEditing, BlankCriteriaAreNoneAndTheSameRuleIgnoresCaseExceptInThePattern) {
  EXPECT_EQ(normalizedCriterion("  Figma "), "Figma");
  EXPECT_EQ(normalizedCriterion("   "), std::nullopt);
  EXPECT_EQ(normalizedCriterion(std::nullopt), std::nullopt);

  const std::vector<ProjectAssignmentRule> stored = {{.id = "other-user", .userId = "u2", .appName = "Figma"},
                                                     {.id = "r1", .userId = "u1", .appName = "Figma"},
                                                     {.id = "r2", .userId = "u1", .windowTitleRegex = ".*Acme.*"}};
  EXPECT_EQ(findSameProjectRule(stored, {.userId = "u1", .appName = "FIGMA"})->id, "r1");
  EXPECT_FALSE(findSameProjectRule(stored, {.userId = "u1", .windowTitleRegex = ".*acme.*"}));
  EXPECT_FALSE(findSameProjectRule(stored, {.userId = "u1", .appName = "Figma", .urlDomain = "figma.com"}));
}

TEST(ProjectEditing, AProjectsRulesAreFoundByIdOrByTheirAssociatedProject) {
  auto acme = std::make_shared<const Project>(Project{.id = "p1", .displayName = "Acme"});
  const std::vector<ProjectAssignmentRule> rules = {{.id = "by-id", .projectId = "p1"},
                                                    {.id = "by-link", .project = acme},
                                                    {.id = "other", .projectId = "p2"}};
  std::vector<std::string> ids;
  for (const auto& r : rulesOfProject(rules, "p1")) ids.push_back(*r.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"by-id", "by-link"}));
}

}  // namespace
}  // namespace tovra

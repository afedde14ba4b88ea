#include "app/services/categories/project_assignment_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovra {
namespace {

using models::Project;
using models::ProjectAssignmentRule;

std::shared_ptr<const Project> project(const std::string& id) {
  return std::make_shared<const Project>(Project{.id = id, .displayName = id, .colorHex = "#54a0ff"});
}

ProjectAssignmentRule rule(std::optional<std::string> app, std::optional<std::string> domain,
                           std::optional<std::string> regex, std::shared_ptr<const Project> target) {
  return ProjectAssignmentRule{.id = "r",
                               .userId = "u1",
                               .appName = std::move(app),
                               .urlDomain = std::move(domain),
                               .windowTitleRegex = std::move(regex),
                               .project = std::move(target)};
}

TEST(ProjectAssignmentEngine, HighestPriorityMatchWinsAndNothingMatchesGivesNone) {
  const auto website = project("website");
  const auto desktop = project("desktop");
  const ProjectAssignmentEngine e({
      rule(std::nullopt, std::nullopt, "tovra", website),
      rule("Code", std::nullopt, "tovra", desktop),
      rule(std::nullopt, std::nullopt, "[", desktop),
  });

  auto p = e.resolve("code", "main.cc - TOVRA");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->id, "desktop");

  p = e.resolve("Firefox", "tovra.app", "https://tovra.app/");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->id, "website");

  EXPECT_EQ(e.resolve("Terminal", "htop"), nullptr);
  EXPECT_EQ(ProjectAssignmentEngine({}).resolve("Code", "tovra"), nullptr);
}

}  // namespace
}  // namespace tovra

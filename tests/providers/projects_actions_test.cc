#include "app/providers/projects_actions.h"

#include <gtest/gtest.h>

#include "app/core/async/run_until_complete.h"
#include "tests/support/async_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_classification_writes.h"

namespace tovra {
namespace {

using models::Project;
using models::ProjectAssignmentRule;
using testing::RecordingClassificationWrites;

Project acme() { return Project{.id = "p1", .userId = "u1", .displayName = "Acme", .colorHex = "#4CAF50"}; }

struct Screen {
  bool shown = true;
  std::vector<std::string> toasts;
  ActionScreen hooks() {
    return {[this] { return shown; }, [this](AppToastVariant, std::string text) { toasts.push_back(std::move(text)); }};
  }
};

TEST(ProjectsActions, ADeleteRemovesItsRulesThenTheProjectThenReassignsWithoutAsking) {
  auto writes = std::make_shared<RecordingClassificationWrites>();
  auto project = std::make_shared<const Project>(acme());
  writes->assignmentRules = {{.id = "r1", .appName = "Figma", .project = project, .projectId = "p1"},
                             {.id = "other", .appName = "Code", .projectId = "p2"},
                             {.id = "r2", .urlDomain = "acme.com", .projectId = "p1"},
                             {.id = "r3", .windowTitleRegex = "acme", .project = project}};
  Screen screen;
  runUntilComplete(deleteProject(writes, acme(), screen.hooks(), "Project deleted."));
  EXPECT_EQ(writes->calls, (std::vector<std::string>{"read project rules", "delete project rule r1", "delete project rule r2",
                                                      "delete project rule r3", "delete project p1", "initEngine",
                                                      "recalculateProjects", "triggerRefresh"}));
  EXPECT_EQ(screen.toasts, std::vector<std::string>{"Project deleted."});
}

TEST(ProjectsActions, ARuleFormNormalisesBlanksAndReusesTheSameRulesId) {
  auto writes = std::make_shared<RecordingClassificationWrites>();
  writes->assignmentRules = {{.id = "r1", .userId = "u1", .appName = "figma", .projectId = "p0"}};
  Screen screen;
  bool reset = false;
  runUntilComplete(createProjectRule(writes, {"  ", " ", "", acme()}, screen.hooks(), [&] { reset = true; }, {"criteria", "ok"}));
  EXPECT_EQ(screen.toasts, std::vector<std::string>{"criteria"});
  EXPECT_TRUE(writes->calls.empty()) << "blanks only: nothing written";
  EXPECT_FALSE(reset);

  runUntilComplete(createProjectRule(writes, {" Figma ", "", std::nullopt, acme()}, screen.hooks(), [&] { reset = true; }, {"criteria", "ok"}));
  ASSERT_EQ(writes->assignmentRules.size(), 1u) << "same criteria: replaced, new target";
  EXPECT_EQ(writes->assignmentRules[0].id, "r1");
  EXPECT_EQ(writes->assignmentRules[0].appName, "Figma");
  EXPECT_FALSE(writes->assignmentRules[0].urlDomain);
  EXPECT_EQ(writes->assignmentRules[0].projectId, "p1");
  EXPECT_TRUE(reset);
  EXPECT_EQ(writes->calls, (std::vector<std::string>{"read project rules", "upsert project rule r1", "initEngine",
                                                      "recalculateProjects", "triggerRefresh"}));
}

TEST(ProjectsActions, SavesNeedAUserArchivingDoesNotAndNeitherReloadsTheEngines) {
  auto writes = std::make_shared<RecordingClassificationWrites>();
  Screen screen;
  const DateTime now = DateTime::local(2026, 3, 5, 9);
  runUntilComplete(saveProject(writes, {"Acme", "", "#4CAF50", false}, std::nullopt, now, screen.hooks(), "saved"));
  runUntilComplete(toggleArchived(writes, acme(), now, screen.hooks(), "saved"));
  ASSERT_EQ(writes->writtenProjects.size(), 2u);
  EXPECT_TRUE(writes->writtenProjects[1].archived);
  EXPECT_EQ(writes->writtenProjects[1].updatedAt, now);
  writes->userId.reset();
  runUntilComplete(saveProject(writes, {"Other", "", "#4CAF50", false}, std::nullopt, now, screen.hooks(), "saved"));
  runUntilComplete(toggleArchived(writes, writes->writtenProjects[1], now, screen.hooks(), "saved"));
  EXPECT_EQ(writes->writtenProjects.size(), 3u) << "no user: only the restore is written";
  EXPECT_FALSE(writes->writtenProjects[2].archived);
  for (const auto& call : writes->calls) EXPECT_EQ(call.find("initEngine"), std::string::npos);
  EXPECT_EQ(screen.toasts.size(), 3u);
}

TEST(ProjectsActions, AFailingDeleteStopsBeforeTheProjectAndIsLogged) {
  testing::LogCapture log;
  auto writes = std::make_shared<RecordingClassificationWrites>();
  writes->assignmentRules = {{.id = "r1", .appName = "Figma", .projectId = "p1"}};
  writes->failAt = "delete project rule";
  Screen screen;
  runScreenAction(deleteProject(writes, acme(), screen.hooks(), "deleted"), "ProjectsView");
  testing::settle();
  EXPECT_EQ(writes->calls, (std::vector<std::string>{"read project rules", "delete project rule r1"}));
  EXPECT_TRUE(screen.toasts.empty());
  EXPECT_TRUE(log.has("[ProjectsView] Could not save the change"));
}

}  // namespace
}  // namespace tovra

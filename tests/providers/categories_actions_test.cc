#include "app/providers/categories_actions.h"

#include <gtest/gtest.h>

#include "app/core/async/run_until_complete.h"
#include "tests/support/async_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_classification_writes.h"

namespace tovra {
namespace {

using models::Category;
using models::TrackingRule;
using testing::RecordingClassificationWrites;

Category coding() { return Category{.id = 1, .displayName = "Coding", .colorHex = "#10ac84", .isFocusCategory = true}; }
Category chat() { return Category{.id = 2, .displayName = "Chat", .colorHex = "#54a0ff"}; }

TrackingRule userRule(const char* id, std::optional<std::string> app, std::optional<std::string> regex = std::nullopt) {
  return TrackingRule{.id = id, .userId = "u1", .appName = std::move(app), .windowTitleRegex = std::move(regex),
                      .category = std::make_shared<const Category>(chat())};
}

struct Screen {
  bool shown = true;
  std::vector<std::string> toasts;
  ActionScreen hooks() {
    return {[this] { return shown; }, [this](AppToastVariant, std::string text) { toasts.push_back(std::move(text)); }};
  }
};

TEST(CategoriesActions, ARemapRewritesTheSingleCriterionRuleThenReloadsRecalculatesAndRefreshes) {
  struct Case {
    const char* what;
    std::vector<TrackingRule> stored;
    std::optional<std::string> rewrittenId;  // none: a new rule
  };
  const Case cases[] = {
      {"no rule yet", {}, std::nullopt},
      {"lower-case rule for Code", {userRule("r-code", "code")}, "r-code"},
      {"a rule with a title pattern is no override", {userRule("r-title", "Code", ".*main.*")}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto writes = std::make_shared<RecordingClassificationWrites>();
    writes->rules = c.stored;
    runUntilComplete(remapItem(writes, RuleField::appName, "Code", coding()));
    ASSERT_EQ(writes->writtenRules.size(), 1u);
    const TrackingRule& written = writes->writtenRules[0];
    if (c.rewrittenId) EXPECT_EQ(written.id, c.rewrittenId);
    for (const auto& s : c.stored) if (!c.rewrittenId) EXPECT_NE(written.id, s.id) << "a second rule beside it";
    EXPECT_EQ(written.appName, "Code");
    EXPECT_EQ(written.categoryId, 1);
    EXPECT_EQ(writes->calls, (std::vector<std::string>{"read rules", "upsert rule " + *written.id, "initEngine",
                                                        "recalculateCategories", "triggerRefresh"}));
  }
}

TEST(CategoriesActions, AResetDeletesTheFirstOfTwoRulesSoTheOverrideStays) {
  auto writes = std::make_shared<RecordingClassificationWrites>();
  writes->rules = {userRule("first", "code"), userRule("second", "CODE")};
  Screen screen;
  runUntilComplete(resetItem(writes, RuleField::appName, "Code", screen.hooks(), "Reset"));
  EXPECT_EQ(writes->calls, (std::vector<std::string>{"read rules", "delete rule first", "initEngine",
                                                      "recalculateCategories", "triggerRefresh"}));
  EXPECT_TRUE(isSingleCriterionOverridden(RuleField::appName, writes->rules, "u1", "Code")) << "the badge stays";
  EXPECT_EQ(screen.toasts, std::vector<std::string>{"Reset"});
}

TEST(CategoriesActions, AFormRuleWithOnlyAnAppCountsAsTheCardsOverrideAndIsReplacedByTheSameCriteria) {
  auto writes = std::make_shared<RecordingClassificationWrites>();
  Screen screen;
  int resets = 0;
  runUntilComplete(createRuleFromForm(writes, {"code", "", "", chat()}, screen.hooks(), [&] { ++resets; }, {"none", "ok"}));
  runUntilComplete(createRuleFromForm(writes, {"Code", "", "", coding()}, screen.hooks(), [&] { ++resets; }, {"none", "ok"}));
  ASSERT_EQ(writes->rules.size(), 1u) << "the second write replaced the first";
  EXPECT_EQ(writes->rules[0].appName, "Code");
  EXPECT_EQ(writes->rules[0].urlDomain, "") << "an empty text, not an absent value";
  EXPECT_EQ(writes->rules[0].categoryId, 1);
  EXPECT_TRUE(isSingleCriterionOverridden(RuleField::appName, writes->rules, "u1", "code"));
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(screen.toasts, (std::vector<std::string>{"ok", "ok"}));

  runUntilComplete(createRuleFromForm(writes, {"Code", "", ".*A.*", coding()}, screen.hooks(), nullptr, {"none", "ok"}));
  runUntilComplete(createRuleFromForm(writes, {"Code", "", ".*a.*", coding()}, screen.hooks(), nullptr, {"none", "ok"}));
  EXPECT_EQ(writes->rules.size(), 3u) << "patterns in other case make two rules";
}

TEST(CategoriesActions, AFormWithoutCriteriaOrWithoutAUserWritesNothing) {
  auto writes = std::make_shared<RecordingClassificationWrites>();
  Screen screen;
  runUntilComplete(createRuleFromForm(writes, {"", "", "", coding()}, screen.hooks(), nullptr, {"criteria", "ok"}));
  EXPECT_EQ(screen.toasts, std::vector<std::string>{"criteria"});
  writes->userId.reset();
  runUntilComplete(createRuleFromForm(writes, {"Code", "", "", coding()}, screen.hooks(), nullptr, {"criteria", "ok"}));
  runUntilComplete(remapItem(writes, RuleField::urlDomain, "github.com", coding()));
  runUntilComplete(deleteUserRule(writes, userRule("r", "Code"), screen.hooks(), "deleted"));
  EXPECT_TRUE(writes->calls.empty());
}

TEST(CategoriesActions, AScreenLeftMidActionGetsNoToastAndKeepsItsForm) {
  auto writes = std::make_shared<RecordingClassificationWrites>();
  Screen screen;
  writes->onStep["recalculateCategories"] = [&] { screen.shown = false; };
  bool reset = false;
  runUntilComplete(createRuleFromForm(writes, {"Code", "", "", coding()}, screen.hooks(), [&] { reset = true; }, {"e", "ok"}));
  EXPECT_EQ(writes->calls.back(), "triggerRefresh") << "the writes still finish";
  EXPECT_FALSE(reset);
  EXPECT_TRUE(screen.toasts.empty());
}

TEST(CategoriesActions, AFailingStepEndsTheActionWithALoggedWarning) {
  for (const char* failing : {"upsert rule", "initEngine", "recalculateCategories"}) {
    SCOPED_TRACE(failing);
    testing::LogCapture log;
    auto writes = std::make_shared<RecordingClassificationWrites>();
    writes->failAt = failing;
    Screen screen;
    bool reset = false;
    runScreenAction(createRuleFromForm(writes, {"Code", "", "", coding()}, screen.hooks(), [&] { reset = true; }, {"e", "ok"}),
                    "CategoriesView");
    testing::settle();
    EXPECT_EQ(writes->calls.back().rfind(failing, 0), 0u) << "nothing after the failing step";
    EXPECT_FALSE(reset);
    EXPECT_TRUE(screen.toasts.empty());
    EXPECT_EQ(log.matching("[CategoriesView] Could not save the change").size(), 1u);
    EXPECT_TRUE(log.has("disk full"));
  }
}

TEST(CategoriesActions, AnOverrideCopiesTheBuiltInCriteriaAsTheyAreAndClosesTheDialogOnlyWhileShown) {
  auto writes = std::make_shared<RecordingClassificationWrites>();
  const TrackingRule slack{.id = "builtin", .appName = "Slack", .category = std::make_shared<const Category>(chat())};
  writes->rules = {slack};
  Screen dialog;
  int closed = 0;
  runUntilComplete(saveOverride(writes, slack, coding(), dialog.hooks(), [&] { ++closed; }, "saved"));
  ASSERT_EQ(writes->writtenRules.size(), 1u);
  EXPECT_EQ(writes->writtenRules[0].userId, "u1");
  EXPECT_FALSE(writes->writtenRules[0].urlDomain) << "absent stays absent";
  EXPECT_NE(writes->writtenRules[0].id, "builtin");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(dialog.toasts, std::vector<std::string>{"saved"});
}

TEST(CategoriesActions, ClassChangesWriteTheSettingAndRefreshWithoutReloadingTheEngines) {
  auto writes = std::make_shared<RecordingClassificationWrites>();
  runUntilComplete(chooseClass(writes, coding(), std::nullopt, CategoryClassification::neutral, DateTime::local(2026, 3, 5)));
  ASSERT_EQ(writes->writtenSettings.size(), 1u);
  const auto setting = writes->writtenSettings[0];
  EXPECT_FALSE(setting.isFocusCategory || setting.isWorkCategory || setting.isDistractionCategory);
  runUntilComplete(resetClass(writes, setting));
  EXPECT_EQ(writes->calls, (std::vector<std::string>{"upsert setting " + *setting.id, "triggerRefresh",
                                                      "delete setting " + *setting.id, "triggerRefresh"}));
}

}  // namespace
}  // namespace tovra

#include "app/providers/categories_actions.h"

#include <utility>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/log_failure.h"
#include "app/services/categories/rule_lists.h"

namespace tovra {

namespace {

Task<void> guarded(Task<void> action, std::string tag) {
  const std::exception_ptr failure = co_await captureFailure(std::move(action));
  if (failure) logFailure(tag, "Could not save the change", failure);
}

void toastIfShown(const ActionScreen& screen, AppToastVariant variant, std::string text) {
  if (screen.shown && screen.shown() && screen.toast) screen.toast(variant, std::move(text));
}

Task<void> reclassify(std::shared_ptr<ClassificationWrites> writes) {
  co_await writes->initEngine();
  co_await writes->recalculateCategories();
}

}  // namespace

void runScreenAction(Task<void> action, std::string tag) { spawn(guarded(std::move(action), tag), tag); }

Task<void> remapItem(std::shared_ptr<ClassificationWrites> writes, RuleField field, std::string item,
                     models::Category category) {
  const std::optional<std::string> userId = writes->currentUserId();
  if (!userId) co_return;
  std::vector<models::TrackingRule> rules = co_await writes->trackingRules();
  const auto found = findSingleCriterionRule(field, rules, userId, item);
  models::TrackingRule rule = buildSingleCriterionRule(category, found ? found->id : std::nullopt, field, userId, item);
  co_await writes->upsert(std::move(rule));
  co_await reclassify(writes);
  writes->triggerRefresh();
}

Task<void> resetItem(std::shared_ptr<ClassificationWrites> writes, RuleField field, std::string item,
                     ActionScreen screen, std::string resetText) {
  const std::optional<std::string> userId = writes->currentUserId();
  if (!userId) co_return;
  std::vector<models::TrackingRule> rules = co_await writes->trackingRules();
  auto found = findSingleCriterionRule(field, rules, userId, item);
  if (!found) co_return;
  co_await writes->remove(std::move(*found));
  co_await reclassify(writes);
  writes->triggerRefresh();
  toastIfShown(screen, AppToastVariant::info, std::move(resetText));
}

Task<void> chooseClass(std::shared_ptr<ClassificationWrites> writes, models::Category category,
                       std::optional<models::UserCategorySetting> existing, CategoryClassification classification,
                       DateTime now) {
  models::UserCategorySetting setting = settingForClass(category, existing, writes->currentUserId(), classification, now);
  co_await writes->upsert(std::move(setting));
  writes->triggerRefresh();
}

Task<void> resetClass(std::shared_ptr<ClassificationWrites> writes, models::UserCategorySetting setting) {
  co_await writes->remove(std::move(setting));
  writes->triggerRefresh();
}

Task<void> createRuleFromForm(std::shared_ptr<ClassificationWrites> writes, RuleFormInput input, ActionScreen screen,
                              std::function<void()> resetForm, RuleFormTexts texts) {
  const std::optional<std::string> userId = writes->currentUserId();
  if (!userId) co_return;
  if (input.appName.empty() && input.urlDomain.empty() && input.windowTitleRegex.empty()) {
    toastIfShown(screen, AppToastVariant::error, std::move(texts.criteriaError));
    co_return;
  }
  models::TrackingRule rule{.userId = userId,
                            .appName = input.appName,
                            .urlDomain = input.urlDomain,
                            .windowTitleRegex = input.windowTitleRegex,
                            .category = std::make_shared<const models::Category>(input.category),
                            .categoryId = input.category.id};
  std::vector<models::TrackingRule> rules = co_await writes->trackingRules();
  const auto same = findSameRule(rules, rule);
  rule.id = same ? same->id : std::optional<std::string>(Uuid::v4());
  co_await writes->upsert(std::move(rule));
  co_await reclassify(writes);
  if (screen.shown && screen.shown() && resetForm) resetForm();
  writes->triggerRefresh();
  toastIfShown(screen, AppToastVariant::success, std::move(texts.success));
}

Task<void> saveOverride(std::shared_ptr<ClassificationWrites> writes, models::TrackingRule builtIn,
                        models::Category category, ActionScreen dialog, std::function<void()> closeDialog,
                        std::string successText) {
  const std::optional<std::string> userId = writes->currentUserId();
  if (!userId) co_return;
  models::TrackingRule rule{.userId = userId,
                            .appName = builtIn.appName,
                            .urlDomain = builtIn.urlDomain,
                            .windowTitleRegex = builtIn.windowTitleRegex,
                            .category = std::make_shared<const models::Category>(category),
                            .categoryId = category.id};
  std::vector<models::TrackingRule> rules = co_await writes->trackingRules();
  const auto same = findSameRule(rules, rule);
  rule.id = same ? same->id : std::optional<std::string>(Uuid::v4());
  co_await writes->upsert(std::move(rule));
  co_await reclassify(writes);
  writes->triggerRefresh();
  if (dialog.shown && dialog.shown()) {
    if (closeDialog) closeDialog();
    if (dialog.toast) dialog.toast(AppToastVariant::success, std::move(successText));
  }
}

Task<void> deleteUserRule(std::shared_ptr<ClassificationWrites> writes, models::TrackingRule rule, ActionScreen screen,
                          std::string deletedText) {
  if (!writes->currentUserId()) co_return;
  co_await writes->remove(std::move(rule));
  co_await reclassify(writes);
  writes->triggerRefresh();
  toastIfShown(screen, AppToastVariant::info, std::move(deletedText));
}

}  // namespace tovra

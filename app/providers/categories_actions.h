// The changes made on the categories screen, each one asynchronous action: the user taken at the start,
// the stored rules read where a rule may be replaced, the write, then (for rules) the engines rebuilt and
// the stored sessions classified again, the app-wide refresh, and a toast only while the screen (for the
// override dialog: the dialog) is still shown. Without a signed-in user no rule is written or deleted.
//
// A failing step ends the action: nothing after it runs. runScreenAction logs that failure as a warning
// under the screen's tag; what was written before it stays.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/category.h"
#include "app/models/tracking_rule.h"
#include "app/models/user_category_setting.h"
#include "app/providers/classification_writes.h"
#include "app/services/categories/category_classification.h"
#include "app/services/categories/quick_classify_rules.h"
#include "app/services/shell/toast_presenter.h"

namespace tovra {

// Where an action reports back: whether its screen is still shown, and the screen's toasts.
struct ActionScreen {
  std::function<bool()> shown;
  std::function<void(AppToastVariant, std::string)> toast;
};

// Starts the action; its failure is logged under `tag` as a warning, never thrown.
void runScreenAction(Task<void> action, std::string tag);

// An Apps or Websites card: the user's single-criterion rule for the item now names `category`.
Task<void> remapItem(std::shared_ptr<ClassificationWrites> writes, RuleField field, std::string item,
                     models::Category category);
// Deletes the first single-criterion rule of the user for the item; `resetText` is its info toast.
Task<void> resetItem(std::shared_ptr<ClassificationWrites> writes, RuleField field, std::string item,
                     ActionScreen screen, std::string resetText);

// The category's setting now says `classification`; no engine reload, no toast.
Task<void> chooseClass(std::shared_ptr<ClassificationWrites> writes, models::Category category,
                       std::optional<models::UserCategorySetting> existing, CategoryClassification classification,
                       DateTime now);
Task<void> resetClass(std::shared_ptr<ClassificationWrites> writes, models::UserCategorySetting setting);

// The rule form as saved: the three texts trimmed (empty ones stay empty texts) and the target.
struct RuleFormInput {
  std::string appName;
  std::string urlDomain;
  std::string windowTitleRegex;
  models::Category category;
};
struct RuleFormTexts {
  std::string criteriaError;  // error toast when every criterion is empty
  std::string success;
};
// `resetForm` runs only while the screen is shown and only after the write and the recalculation.
Task<void> createRuleFromForm(std::shared_ptr<ClassificationWrites> writes, RuleFormInput input, ActionScreen screen,
                              std::function<void()> resetForm, RuleFormTexts texts);

// A user rule with the built-in rule's criteria as they are and the dialog's category. `closeDialog`
// and the toast only while the dialog is shown.
Task<void> saveOverride(std::shared_ptr<ClassificationWrites> writes, models::TrackingRule builtIn,
                        models::Category category, ActionScreen dialog, std::function<void()> closeDialog,
                        std::string successText);
Task<void> deleteUserRule(std::shared_ptr<ClassificationWrites> writes, models::TrackingRule rule, ActionScreen screen,
                          std::string deletedText);

}  // namespace tovra

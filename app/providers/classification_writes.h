// ClassificationWrites: the steps every change on the categories and projects screens runs through —
// the signed-in user, the stored rules, the repository's writes, the rule engines and the recalculation
// of stored sessions, the app-wide refresh. The screens' actions are written against it, so that the
// order of the steps is tested without a display; `writesThrough` gives the real ones.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/models/category.h"
#include "app/models/project.h"
#include "app/models/project_assignment_rule.h"
#include "app/models/tracking_rule.h"
#include "app/models/user_category_setting.h"
#include "app/platform/state/provider_container.h"

namespace tovra {

class ClassificationWrites {
 public:
  virtual ~ClassificationWrites() = default;

  virtual std::optional<std::string> currentUserId() = 0;
  // Local-only reads.
  virtual Task<std::vector<models::TrackingRule>> trackingRules() = 0;
  virtual Task<std::vector<models::ProjectAssignmentRule>> projectRules() = 0;

  virtual Task<void> upsert(models::TrackingRule rule) = 0;
  virtual Task<void> remove(models::TrackingRule rule) = 0;
  virtual Task<void> upsert(models::UserCategorySetting setting) = 0;
  virtual Task<void> remove(models::UserCategorySetting setting) = 0;
  virtual Task<void> upsert(models::Project project) = 0;
  virtual Task<void> remove(models::Project project) = 0;
  virtual Task<void> upsert(models::ProjectAssignmentRule rule) = 0;
  virtual Task<void> remove(models::ProjectAssignmentRule rule) = 0;

  // TrackingService::initEngine, recalculateCategories and recalculateProjects.
  virtual Task<void> initEngine() = 0;
  virtual Task<void> recalculateCategories() = 0;
  virtual Task<void> recalculateProjects() = 0;
  // DashboardRefreshNotifier::triggerRefresh.
  virtual void triggerRefresh() = 0;
};

// Through the providers of the container, read at each step. The container must outlive the writes.
std::shared_ptr<ClassificationWrites> writesThrough(ProviderContainer& container);

}  // namespace tovra

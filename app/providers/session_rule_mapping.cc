#include "app/providers/session_rule_mapping.h"

#include <memory>
#include <utility>

#include "app/core/ids/uuid.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/sessions/lower_case.h"
#include "app/services/sessions/url_domain.h"
#include "app/services/tracking/tracking_service.h"
#include "app/store/app_repository.h"

namespace tovra {

std::optional<std::string> sessionDomain(const models::AppSession& session) {
  auto domain = extractUrlDomain(session.appName, session.windowTitle.value_or(""));
  if (domain) *domain = lowerCase(*domain);
  return domain;
}

bool isUncategorisedSession(const models::AppSession& session) {
  return !session.category || lowerCase(session.category->displayName) == "miscellaneous";
}

namespace {

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  return lowerCase(*a) == lowerCase(*b);
}

}  // namespace

models::TrackingRule sessionRuleFor(const models::AppSession& session, const models::Category& category,
                                    const std::string& userId, const std::vector<models::TrackingRule>& storedRules) {
  const std::optional<std::string> domain = sessionDomain(session);
  std::optional<std::string> id;
  for (const auto& rule : storedRules) {
    if (rule.userId != userId) continue;
    if (!sameText(rule.appName, session.appName) || !sameText(rule.urlDomain, domain)) continue;
    if (rule.windowTitleRegex && !rule.windowTitleRegex->empty()) continue;
    id = rule.id;
    break;
  }
  return models::TrackingRule{.id = id ? *id : Uuid::v4(),
                              .userId = userId,
                              .appName = session.appName,
                              .urlDomain = domain,
                              .category = std::make_shared<const models::Category>(category),
                              .categoryId = category.id};
}

Task<bool> mapSessionToCategory(ProviderContainer* container, models::AppSession session, models::Category category) {
  std::shared_ptr<SupabaseService> account = container->read(supabaseServiceProvider);
  const auto user = account->currentUser();
  if (!user) co_return false;
  std::shared_ptr<AppRepository> repository = container->read(appRepositoryProvider);
  std::shared_ptr<TrackingService> tracking = container->read(trackingServiceProvider);
  const std::string userId = user->id;

  std::vector<models::TrackingRule> rules = co_await repository->get<models::TrackingRule>(ReadPolicy::localOnly);
  models::TrackingRule rule = sessionRuleFor(session, category, userId, rules);
  co_await repository->upsert(std::move(rule));
  co_await tracking->initEngine();
  co_await tracking->recalculateCategories();
  container->read(dashboardRefreshProvider.notifier()).triggerRefresh();
  co_return true;
}

}  // namespace tovra

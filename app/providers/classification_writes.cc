#include "app/providers/classification_writes.h"

#include <utility>

#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/tracking/tracking_service.h"
#include "app/store/app_repository.h"

namespace tovra {

namespace {

template <class R>
Task<void> upsertVia(std::shared_ptr<AppRepository> repository, R record) {
  co_await repository->upsert(std::move(record));
}

template <class R>
Task<void> removeVia(std::shared_ptr<AppRepository> repository, R record) {
  co_await repository->remove(std::move(record));
}

class ContainerWrites final : public ClassificationWrites {
 public:
  explicit ContainerWrites(ProviderContainer& container) : _container(container) {}

  std::optional<std::string> currentUserId() override {
    auto user = _container.read(supabaseServiceProvider)->currentUser();
    if (!user) return std::nullopt;
    return user->id;
  }
  Task<std::vector<models::TrackingRule>> trackingRules() override {
    return _repository()->get<models::TrackingRule>(ReadPolicy::localOnly);
  }
  Task<std::vector<models::ProjectAssignmentRule>> projectRules() override {
    return _repository()->get<models::ProjectAssignmentRule>(ReadPolicy::localOnly);
  }
  Task<void> upsert(models::TrackingRule r) override { return upsertVia(_repository(), std::move(r)); }
  Task<void> remove(models::TrackingRule r) override { return removeVia(_repository(), std::move(r)); }
  Task<void> upsert(models::UserCategorySetting r) override { return upsertVia(_repository(), std::move(r)); }
  Task<void> remove(models::UserCategorySetting r) override { return removeVia(_repository(), std::move(r)); }
  Task<void> upsert(models::Project r) override { return upsertVia(_repository(), std::move(r)); }
  Task<void> remove(models::Project r) override { return removeVia(_repository(), std::move(r)); }
  Task<void> upsert(models::ProjectAssignmentRule r) override { return upsertVia(_repository(), std::move(r)); }
  Task<void> remove(models::ProjectAssignmentRule r) override { return removeVia(_repository(), std::move(r)); }
  Task<void> initEngine() override { return _tracking()->initEngine(); }
  Task<void> recalculateCategories() override { return _tracking()->recalculateCategories(); }
  Task<void> recalculateProjects() override { return _tracking()->recalculateProjects(); }
  void triggerRefresh() override { _container.read(dashboardRefreshProvider.notifier()).triggerRefresh(); }

 private:
  std::shared_ptr<AppRepository> _repository() { return _container.read(appRepositoryProvider); }
  std::shared_ptr<TrackingService> _tracking() { return _container.read(trackingServiceProvider); }

  ProviderContainer& _container;
};

}  // namespace

std::shared_ptr<ClassificationWrites> writesThrough(ProviderContainer& container) {
  return std::make_shared<ContainerWrites>(container);
}

}  // namespace tovra

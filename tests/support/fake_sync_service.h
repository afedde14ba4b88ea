// FakeSyncService: a two-way sync service over the base skeleton, speaking a small made-up REST API to a
// StandInServer, so the skeleton can be tested end to end.
//
//   GET    /projects/<target>/items  -> [{"id", "title", "done", "modified_at", "due"}, ...]
//   POST   /projects/<target>/items  {"title", "due"} -> {"id"}
//   PATCH  /items/<id>               {"title", "due"} (or {"due": null} to clear the date)
//   DELETE /items/<id>
//
// Every request carries "Authorization: Bearer <token>". The target is the text preference
// "fake_dual_sync_project"; the token is a member the test sets. A pulled item applies its title (a
// missing one keeps the local title) and, when it has one, its due time as the end, the start being the
// end minus the planned length.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/http/http_client.h"
#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/task_sync_service_base.h"

namespace tovra::testing {

class FakeSyncService final : public TaskSyncServiceBase {
 public:
  static constexpr const char* kProviderId = "fake";
  static constexpr const char* kTargetKey = "fake_dual_sync_project";
  using TaskSyncServiceBase::Unschedule;

  FakeSyncService(Dependencies dependencies, std::string baseUrl);

  std::string providerId() const override { return kProviderId; }

  std::optional<std::string> token = "secret";
  Unschedule unschedule = Unschedule::clearDate;
  // How many pulls ran at once at most.
  int mostPullsAtOnce = 0;

 protected:
  Task<std::optional<std::string>> _credential() override;
  std::optional<std::string> _target() const override { return _textPreference(kTargetKey); }
  Task<bool> _updateItem(std::string credential, models::Task task) override;
  Task<bool> _clearItemDate(std::string credential, models::Task task) override;
  Task<bool> _deleteItem(std::string credential, models::Task task) override;
  Task<std::optional<std::string>> _createItem(std::string credential, std::string target, models::Task task) override;
  Unschedule _unscheduleKind() const override { return unschedule; }
  Task<RemoteFetch> _fetchItems(std::string credential, std::string target) override;
  bool _isDone(const RemoteItem& item) const override;
  std::optional<DateTime> _modifiedAt(const RemoteItem& item) const override;
  std::optional<models::Task> _applyItem(models::Task task, const RemoteItem& item) const override;
  Task<PullOutcome> _pull() override;

 private:
  Task<SyncResponse> _send(std::string method, std::string path, std::string credential, std::optional<std::string> body);

  std::string _baseUrl;
  std::shared_ptr<HttpClient> _http = std::make_shared<HttpClient>();
  int _pullsRunning = 0;
};

}  // namespace tovra::testing

// AsanaSyncService: scheduled tasks as Asana tasks assigned to the user, due at the task's end, in the
// chosen workspace ("asana_dual_sync_workspace"); the token is "asana_token" of the credential store.
//
// A pull lists the user's tasks of every workspace; a workspace that fails fails the whole pull, so a
// task is never unlinked over a partial listing. A pulled task applies its name and due time (start =
// due minus the estimate or 30 minutes); one without a due time changes nothing at all. A task
// completed here stays completed when only its times come back.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/http/http_client.h"
#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/task_sync_service_base.h"

namespace tovra {

class CredentialStore;

class AsanaSyncService final : public TaskSyncServiceBase {
 public:
  static constexpr const char* kProviderId = "asana";
  static constexpr const char* kTokenKey = "asana_token";
  static constexpr const char* kWorkspaceKey = "asana_dual_sync_workspace";

  // `baseUrl`: the API host, e.g. "https://app.asana.com".
  AsanaSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials, std::string baseUrl);

  std::string providerId() const override { return kProviderId; }

 protected:
  Task<std::optional<std::string>> _credential() override;
  std::optional<std::string> _target() const override { return _textPreference(kWorkspaceKey); }
  Task<bool> _updateItem(std::string credential, models::Task task) override;
  Task<bool> _clearItemDate(std::string credential, models::Task task) override;
  Task<bool> _deleteItem(std::string credential, models::Task task) override;
  Task<std::optional<std::string>> _createItem(std::string credential, std::string target, models::Task task) override;
  Unschedule _unscheduleKind() const override { return Unschedule::clearDate; }
  Task<RemoteFetch> _fetchItems(std::string credential, std::string target) override;
  bool _isDone(const RemoteItem& item) const override;
  std::optional<DateTime> _modifiedAt(const RemoteItem& item) const override;
  std::optional<models::Task> _applyItem(models::Task task, const RemoteItem& item) const override;

 private:
  // `path` below "/api/1.0", any query already encoded.
  Task<SyncResponse> _send(std::string method, std::string path, std::string credential,
                           std::optional<std::string> body);
  std::string _taskPath(const models::Task& task) const;

  std::shared_ptr<CredentialStore> _credentials;
  std::string _baseUrl;
  std::shared_ptr<HttpClient> _http = std::make_shared<HttpClient>();
};

}  // namespace tovra

// TodoistSyncService: scheduled tasks as Todoist tasks (start and length, in no project), once
// "todoist_dual_sync_enabled" is on; the token is "todoist_token" of the credential store.
//
// Pushes go over the REST API; a pull reads only what changed since the stored sync token, over the
// Sync API. The token belongs to the Todoist account it was read under ("todoist_sync_token_user"):
// another account starts again from a full sync ("*"). It moves on only after every item of a read was
// applied, so a failed pull asks for the same changes again. Items come as changes, not as a full list,
// so a task whose item is absent stays as it is; a deleted item unlinks its task (an open one goes back
// to the backlog).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/http/http_client.h"
#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/task_sync_service_base.h"

namespace tovra {

class CredentialStore;

class TodoistSyncService final : public TaskSyncServiceBase {
 public:
  static constexpr const char* kProviderId = "todoist";
  static constexpr const char* kTokenKey = "todoist_token";
  static constexpr const char* kEnabledKey = "todoist_dual_sync_enabled";
  static constexpr const char* kUserIdKey = "todoist_user_id";
  static constexpr const char* kSyncTokenKey = "todoist_sync_token";
  static constexpr const char* kSyncTokenUserKey = "todoist_sync_token_user";

  // `baseUrl`: the API host, e.g. "https://api.todoist.com".
  TodoistSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials, std::string baseUrl);

  std::string providerId() const override { return kProviderId; }

 protected:
  Task<std::optional<std::string>> _credential() override;
  // Todoist needs no target: the flag alone lets tasks be created.
  std::optional<std::string> _target() const override;
  Task<bool> _updateItem(std::string credential, models::Task task) override;
  Task<bool> _clearItemDate(std::string credential, models::Task task) override;
  Task<bool> _deleteItem(std::string credential, models::Task task) override;
  Task<std::optional<std::string>> _createItem(std::string credential, std::string target, models::Task task) override;
  Unschedule _unscheduleKind() const override { return Unschedule::clearDate; }
  // The items changed since the stored sync token; keeps the next token for the end of the pull.
  Task<RemoteFetch> _fetchItems(std::string credential, std::string target) override;
  bool _isDone(const RemoteItem& item) const override;
  std::optional<DateTime> _modifiedAt(const RemoteItem& item) const override;
  std::optional<models::Task> _applyItem(models::Task task, const RemoteItem& item) const override;
  Task<PullOutcome> _pull() override;

 private:
  Task<SyncResponse> _send(std::string method, std::string path, std::string credential,
                           std::optional<std::string> jsonBody);
  // What one changed item writes for its task, or none.
  std::optional<models::Task> _pulledChange(const models::Task& task, const RemoteItem& item) const;
  // The stored sync token when it was read under the connected account, else "*".
  std::string _storedSyncToken() const;

  std::shared_ptr<CredentialStore> _credentials;
  std::string _baseUrl;
  std::shared_ptr<HttpClient> _http = std::make_shared<HttpClient>();
  // The token the last read gave; pulls run one at a time.
  std::optional<std::string> _nextSyncToken;
};

}  // namespace tovra

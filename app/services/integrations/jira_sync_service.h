// JiraSyncService: scheduled tasks as Jira issues of type Task in the chosen project
// ("jira_dual_sync_project_key"), due on the local date of the task's end, on the user's own site.
//
// The credentials are the site ("jira_site_url") and e-mail ("jira_email") preferences and the API token
// ("jira_token") of the credential store, sent as Basic e-mail:token. A site that is not https (http
// only on this machine, for tests) counts as no credentials: the token is never sent in clear. A
// project key that is not a plain Jira key counts as no target, since it goes into the search query.
//
// A pull searches the user's issues and those of the target project the user reported (what a push
// created), page by page to the end; it reads titles and done states only, never a date.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/http/http_client.h"
#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/task_sync_service_base.h"

namespace tovra {

class CredentialStore;

class JiraSyncService final : public TaskSyncServiceBase {
 public:
  static constexpr const char* kProviderId = "jira";
  static constexpr const char* kTokenKey = "jira_token";
  static constexpr const char* kSiteKey = "jira_site_url";
  static constexpr const char* kEmailKey = "jira_email";
  static constexpr const char* kProjectKey = "jira_dual_sync_project_key";

  JiraSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials);

  std::string providerId() const override { return kProviderId; }

 protected:
  // The Authorization value, when the site, the e-mail and the token are all there and the site is safe.
  Task<std::optional<std::string>> _credential() override;
  std::optional<std::string> _target() const override;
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
  // The stored site when it is safe to send the token to, without a trailing slash.
  std::optional<std::string> _site() const;
  // `path` with any query already encoded; no response when the site is no longer safe.
  Task<SyncResponse> _send(std::string method, std::string path, std::string credential,
                           std::optional<std::string> body);

  std::shared_ptr<CredentialStore> _credentials;
  std::shared_ptr<HttpClient> _http = std::make_shared<HttpClient>();
};

}  // namespace tovra

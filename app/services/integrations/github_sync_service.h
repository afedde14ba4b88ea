// GithubSyncService: scheduled tasks as issues of the chosen repository ("github_dual_sync_repo", owner/name);
// the token is "github_token" of the credential store. An item id is "owner/name#number".
//
// Issues carry no dates: a push of a linked task renames its issue (at every push, times-only changes
// included), a create sends the title, the notes as the body when set, and assigns the issue to the
// stored "github_username" so the assigned listing of the pull finds it again. Unscheduling sends nothing
// and keeps the link; a delete closes an issue this app created.
//
// A pull reads every page of the user's assigned issues; a closed issue completes its task, an open one
// brings back only its title. A pull request the listing holds is not an issue: its task stays untouched.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/http/http_client.h"
#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/task_sync_service_base.h"

namespace tovra {

class CredentialStore;

struct GithubIssueRef {
  std::string owner;
  std::string repository;
  std::int64_t number = 0;

  std::string fullName() const { return owner + "/" + repository; }
  bool operator==(const GithubIssueRef&) const = default;
};

class GithubSyncService final : public TaskSyncServiceBase, public TaskCompletionSync {
 public:
  static constexpr const char* kProviderId = "github";
  static constexpr const char* kTokenKey = "github_token";
  static constexpr const char* kRepoKey = "github_dual_sync_repo";
  static constexpr const char* kUsernameKey = "github_username";

  // `baseUrl`: the REST API root, e.g. "https://api.github.com".
  GithubSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials, std::string baseUrl);

  std::string providerId() const override { return kProviderId; }

  // "owner/name#number" with a well-formed owner and name (never "." or ".."), or none.
  static std::optional<GithubIssueRef> parseEventId(const std::string& itemId);
  // "owner/name" when both parts are well-formed, or none.
  static std::optional<GithubIssueRef> parseRepository(const std::string& fullName);

  // One API request: "GET", "POST" or "PATCH" (anything else throws std::invalid_argument); `path` below
  // the root with its query already encoded. No response when the connection failed.
  Task<SyncResponse> request(std::string method, std::string path, std::string token,
                             std::optional<nlohmann::ordered_json> jsonBody);
  // PATCH of the issue with `body`; whether it answered 200.
  Task<bool> setIssueState(std::string token, GithubIssueRef issue, nlohmann::ordered_json body);
  // The full names of the user's repositories (owned or collaborating), most recently updated first; only
  // the first page, so at most 100. Throws TaskImportException: unauthorized without a token, offline
  // without an answer, api for any status but 200 (a 401 included: it disconnects nothing).
  Task<std::vector<std::string>> fetchSyncTargets();
  // Stores the repository new issues go to. A name that is not "owner/name" would end up in request
  // paths: it throws std::invalid_argument and nothing is stored.
  Task<void> setDualSyncRepo(std::string fullName);
  // Closes (completed) or reopens (any other status) the issue the task is linked to. The task re-linked
  // and stored after a 200; otherwise, or without a link, a token or a readable item id, the task as given.
  Task<models::Task> pushCompletionChange(models::Task task) override;

  // The task linked to the issue `itemId`, in agreement as of `syncedAt`.
  static models::Task withLink(models::Task task, std::string itemId, DateTime syncedAt);

 protected:
  Task<std::optional<std::string>> _credential() override;
  std::optional<std::string> _target() const override;
  Task<bool> _updateItem(std::string credential, models::Task task) override;
  Task<bool> _deleteItem(std::string credential, models::Task task) override;
  Task<std::optional<std::string>> _createItem(std::string credential, std::string target, models::Task task) override;
  Unschedule _unscheduleKind() const override { return Unschedule::nothing; }
  Task<RemoteFetch> _fetchItems(std::string credential, std::string target) override;
  bool _isDone(const RemoteItem& item) const override;
  std::optional<DateTime> _modifiedAt(const RemoteItem& item) const override;
  std::optional<models::Task> _applyItem(models::Task task, const RemoteItem& item) const override;

 private:
  std::string _issuePath(const GithubIssueRef& issue) const;

  std::shared_ptr<CredentialStore> _credentials;
  std::string _baseUrl;
  std::shared_ptr<HttpClient> _http = std::make_shared<HttpClient>();
};

}  // namespace tovra

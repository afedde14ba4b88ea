// NotionSyncService: scheduled tasks as pages of the chosen database ("notion_dual_sync_database_id");
// the token is "notion_token" of the credential store. The database's schema is read at every push and
// unschedule: the title goes to its title property and both times to its first date property (a
// database without one gets the title alone; without a title property nothing is written). Unscheduling
// empties that date; a delete archives a page this app created.
//
// A pull reads the schema once, then every page of the database query. A page brings back its title (an
// empty one keeps the local title) and the times of the schema's date property, the one a push writes,
// whatever order the page lists its properties in (empty or a whole day: the schedule stays; another date
// property is never read). A page the query no longer
// holds is looked up: gone (404) or archived unlinks its task; found elsewhere, or any failure, leaves
// it alone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/http/http_client.h"
#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/task_sync_service_base.h"

namespace tovra {

class CredentialStore;

struct NotionSchema {
  std::string titleProperty;
  std::optional<std::string> dateProperty;
};

class NotionSyncService final : public TaskSyncServiceBase {
 public:
  static constexpr const char* kProviderId = "notion";
  static constexpr const char* kTokenKey = "notion_token";
  static constexpr const char* kDatabaseKey = "notion_dual_sync_database_id";

  // `baseUrl`: the API host, e.g. "https://api.notion.com".
  NotionSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials, std::string baseUrl);

  std::string providerId() const override { return kProviderId; }

  // One API request: "GET", "POST" or "PATCH" (anything else throws std::invalid_argument); `path` below
  // "/v1", already encoded. A POST or PATCH without a body sends "{}".
  Task<SyncResponse> request(std::string method, std::string path, std::string token,
                             std::optional<nlohmann::ordered_json> jsonBody);

 protected:
  Task<std::optional<std::string>> _credential() override;
  std::optional<std::string> _target() const override { return _textPreference(kDatabaseKey); }
  Task<bool> _updateItem(std::string credential, models::Task task) override;
  Task<bool> _clearItemDate(std::string credential, models::Task task) override;
  Task<bool> _deleteItem(std::string credential, models::Task task) override;
  Task<std::optional<std::string>> _createItem(std::string credential, std::string target, models::Task task) override;
  Unschedule _unscheduleKind() const override { return Unschedule::clearDate; }
  Task<RemoteFetch> _fetchItems(std::string credential, std::string target) override;
  bool _isDone(const RemoteItem&) const override { return false; }
  std::optional<DateTime> _modifiedAt(const RemoteItem& item) const override;
  std::optional<models::Task> _applyItem(models::Task task, const RemoteItem& item) const override;
  Task<PullOutcome> _pull() override;

 private:
  Task<std::optional<NotionSchema>> _databaseSchema(std::string token, std::string databaseId);
  // Whether the page is certainly gone (404) or archived; anything else leaves its task alone.
  Task<bool> _pageIsGone(std::string token, std::string pageId);

  std::shared_ptr<CredentialStore> _credentials;
  std::string _baseUrl;
  std::shared_ptr<HttpClient> _http = std::make_shared<HttpClient>();
};

}  // namespace tovra

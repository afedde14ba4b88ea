// LinearSyncService: scheduled tasks as Linear issues of the chosen team ("linear_dual_sync_team_id"),
// assigned to the user and due on the local date of the task's end, over the GraphQL API; the key is
// "linear_token" of the credential store.
//
// Every value, the page cursor included, travels as a GraphQL variable, never inside the document. A
// reply with any "errors" entry is a failure, even beside data. A pull reads the user's assigned issues
// 50 at a time to the last page; it reads titles and done states (completed or canceled) only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/http/http_client.h"
#include "app/services/integrations/task_sync_service_base.h"

namespace tovra {

class CredentialStore;

class LinearSyncService final : public TaskSyncServiceBase {
 public:
  static constexpr const char* kProviderId = "linear";
  static constexpr const char* kTokenKey = "linear_token";
  static constexpr const char* kTeamKey = "linear_dual_sync_team_id";

  // `baseUrl`: the API host, e.g. "https://api.linear.app".
  LinearSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials, std::string baseUrl);

  std::string providerId() const override { return kProviderId; }

 protected:
  Task<std::optional<std::string>> _credential() override;
  std::optional<std::string> _target() const override { return _textPreference(kTeamKey); }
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
  // The reply's "data", or why there is none ("no response", "status 500", "errors", "no data").
  struct GraphqlResult {
    std::optional<nlohmann::json> data;
    std::string failure;
  };
  Task<GraphqlResult> _graphql(std::string credential, std::string document,
                               std::optional<nlohmann::ordered_json> variables);
  // Whether `data`.`field`."success" is true.
  static bool _succeeded(const GraphqlResult& result, const char* field);

  std::shared_ptr<CredentialStore> _credentials;
  std::string _baseUrl;
  std::shared_ptr<HttpClient> _http = std::make_shared<HttpClient>();
};

}  // namespace tovra

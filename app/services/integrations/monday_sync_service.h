// MondaySyncService: the titles of scheduled tasks as items of the chosen board
// ("monday_dual_sync_board_id"), over GraphQL; the token is "monday_token" of the credential store. An item
// id is "board#item". Only the name travels: every push of a linked task renames its item (times-only
// changes included), unscheduling sends nothing, a delete removes an item this app created.
//
// A pull reads every page of the board's items. A task of another board stays untouched; a task with a
// bare item id (an import) whose item is on the board is re-linked as "board#item" and applied, and one
// whose item is not stays untouched. Only a task of this board whose item is gone is unlinked.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/http/http_client.h"
#include "app/services/integrations/task_sync_service_base.h"

namespace tovra {

class CredentialStore;

struct MondayItemRef {
  std::string boardId;
  std::string itemId;
  bool operator==(const MondayItemRef&) const = default;
};

class MondaySyncService final : public TaskSyncServiceBase {
 public:
  static constexpr const char* kProviderId = "monday";
  static constexpr const char* kTokenKey = "monday_token";
  static constexpr const char* kBoardKey = "monday_dual_sync_board_id";

  // `baseUrl`: the API host, e.g. "https://api.monday.com".
  MondaySyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials, std::string baseUrl);

  std::string providerId() const override { return kProviderId; }

  // "board#item" with both parts non-empty, or none.
  static std::optional<MondayItemRef> parseEventId(const std::string& itemId);

 protected:
  Task<std::optional<std::string>> _credential() override;
  std::optional<std::string> _target() const override;
  Task<bool> _updateItem(std::string credential, models::Task task) override;
  Task<bool> _deleteItem(std::string credential, models::Task task) override;
  Task<std::optional<std::string>> _createItem(std::string credential, std::string target, models::Task task) override;
  Unschedule _unscheduleKind() const override { return Unschedule::nothing; }
  Task<RemoteFetch> _fetchItems(std::string credential, std::string target) override;
  bool _isDone(const RemoteItem&) const override { return false; }
  std::optional<DateTime> _modifiedAt(const RemoteItem& item) const override;
  std::optional<models::Task> _applyItem(models::Task task, const RemoteItem& item) const override;
  Task<PullOutcome> _pull() override;

 private:
  // The reply's "data" (null when it has none), or none when the request failed or the reply has "errors".
  Task<std::optional<nlohmann::json>> _graphql(std::string token, std::string document,
                                               nlohmann::ordered_json variables);

  std::shared_ptr<CredentialStore> _credentials;
  std::string _baseUrl;
  std::shared_ptr<HttpClient> _http = std::make_shared<HttpClient>();
};

}  // namespace tovra

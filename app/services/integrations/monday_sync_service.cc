#include "app/services/integrations/monday_sync_service.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "app/platform/credentials/credential_store.h"
#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/sync_times.h"

namespace tovra {

namespace {

// A runaway cursor ends the listing as a failure instead of looping.
constexpr int kMaxPages = 100;

constexpr const char* kCreate =
    "mutation CreateItem($boardId: ID!, $itemName: String!) "
    "{ create_item(board_id: $boardId, item_name: $itemName) { id } }";
constexpr const char* kRename =
    "mutation Rename($boardId: ID!, $itemId: ID!, $columnId: String!, $value: String!) "
    "{ change_simple_column_value(board_id: $boardId, item_id: $itemId, column_id: $columnId, value: $value) { id } }";
constexpr const char* kDelete = "mutation DeleteItem($itemId: ID!) { delete_item(item_id: $itemId) { id } }";
constexpr const char* kFirstPage =
    "query Items($boardId: ID!) "
    "{ boards(ids: [$boardId]) { items_page(limit: 200) { cursor items { id name updated_at } } } }";
constexpr const char* kNextPage =
    "query NextItems($cursor: String!) "
    "{ next_items_page(limit: 200, cursor: $cursor) { cursor items { id name updated_at } } }";

std::string idText(const nlohmann::json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

std::optional<std::string> textField(const nlohmann::json& fields, const char* key) {
  if (!fields.is_object()) return std::nullopt;
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Whether `data` holds a non-null `member`.
bool holds(const std::optional<nlohmann::json>& data, const char* member) {
  if (!data || !data->is_object()) return false;
  const auto found = data->find(member);
  return found != data->end() && !found->is_null();
}

}  // namespace

MondaySyncService::MondaySyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials,
                                     std::string baseUrl)
    : TaskSyncServiceBase(std::move(dependencies)),
      _credentials(std::move(credentials)),
      _baseUrl(std::move(baseUrl)) {}

std::optional<MondayItemRef> MondaySyncService::parseEventId(const std::string& itemId) {
  const std::size_t hash = itemId.find('#');
  if (hash == std::string::npos || itemId.find('#', hash + 1) != std::string::npos) return std::nullopt;
  MondayItemRef ref{itemId.substr(0, hash), itemId.substr(hash + 1)};
  if (ref.boardId.empty() || ref.itemId.empty()) return std::nullopt;
  return ref;
}

Task<std::optional<std::string>> MondaySyncService::_credential() {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  std::optional<std::string> token = co_await credentials->read(kTokenKey);
  if (token && token->empty()) token.reset();
  co_return token;
}

std::optional<std::string> MondaySyncService::_target() const {
  std::optional<std::string> board = _textPreference(kBoardKey);
  if (board && (board->empty() || board->find('#') != std::string::npos)) return std::nullopt;
  return board;
}

Task<std::optional<nlohmann::json>> MondaySyncService::_graphql(std::string token, std::string document,
                                                               nlohmann::ordered_json variables) {
  nlohmann::ordered_json body;
  body["query"] = std::move(document);
  body["variables"] = std::move(variables);
  HttpRequest request{.method = "POST",
                      .url = _baseUrl + "/v2",
                      .headers = {{"Authorization", token}, {"Content-Type", "application/json"}},
                      .body = body.dump()};
  const SyncResponse answer = co_await sendSyncRequest(_http, std::move(request));
  if (!answer.response || answer.response->status != 200) co_return std::nullopt;
  const nlohmann::json reply = nlohmann::json::parse(answer.response->body);  // unreadable: the caller hears
  if (!reply.is_object()) throw std::runtime_error("the GraphQL reply is not an object");
  const auto errors = reply.find("errors");
  if (errors != reply.end() && !errors->is_null()) co_return std::nullopt;
  const auto data = reply.find("data");
  co_return data == reply.end() ? nlohmann::json() : *data;
}

Task<bool> MondaySyncService::_updateItem(std::string credential, models::Task task) {
  const std::optional<MondayItemRef> ref = parseEventId(*task.externalEventId);
  if (!ref) co_return false;  // a bare id of an import: nothing to name the board by
  nlohmann::ordered_json variables;
  variables["boardId"] = ref->boardId;
  variables["itemId"] = ref->itemId;
  variables["columnId"] = "name";
  variables["value"] = task.title;
  const std::optional<nlohmann::json> data = co_await _graphql(credential, kRename, std::move(variables));
  co_return holds(data, "change_simple_column_value");
}

Task<bool> MondaySyncService::_deleteItem(std::string credential, models::Task task) {
  const std::optional<MondayItemRef> ref = parseEventId(*task.externalEventId);
  if (!ref) co_return false;
  nlohmann::ordered_json variables;
  variables["itemId"] = ref->itemId;
  const std::optional<nlohmann::json> data = co_await _graphql(credential, kDelete, std::move(variables));
  co_return holds(data, "delete_item");
}

Task<std::optional<std::string>> MondaySyncService::_createItem(std::string credential, std::string target,
                                                                models::Task task) {
  nlohmann::ordered_json variables;
  variables["boardId"] = target;
  variables["itemName"] = task.title;
  const std::optional<nlohmann::json> data = co_await _graphql(credential, kCreate, std::move(variables));
  if (!holds(data, "create_item")) co_return std::nullopt;
  const nlohmann::json& created = data->at("create_item");
  if (!created.is_object() || !created.contains("id") || created.at("id").is_null()) co_return std::nullopt;
  co_return target + "#" + idText(created.at("id"));
}

Task<RemoteFetch> MondaySyncService::_fetchItems(std::string credential, std::string board) {
  std::vector<RemoteItem> items;
  std::optional<std::string> cursor;
  for (int page = 0;; ++page) {
    if (page == kMaxPages) co_return RemoteFetch::failed("too many pages");
    nlohmann::ordered_json variables;
    if (cursor) {
      variables["cursor"] = *cursor;
    } else {
      variables["boardId"] = board;
    }
    const std::string document = cursor ? kNextPage : kFirstPage;
    const std::optional<nlohmann::json> data = co_await _graphql(credential, document, std::move(variables));
    if (!data || data->is_null()) co_return RemoteFetch::failed("request failed");
    nlohmann::json itemsPage;
    if (cursor) {
      itemsPage = data->at("next_items_page");
    } else {
      const nlohmann::json& boards = data->at("boards");
      if (boards.empty()) break;  // no such board: it holds nothing
      itemsPage = boards.at(0).at("items_page");
    }
    for (const nlohmann::json& item : itemsPage.at("items"))
      items.push_back(RemoteItem{.id = board + "#" + idText(item.at("id")), .fields = item});
    cursor = textField(itemsPage, "cursor");
    if (!cursor || cursor->empty()) break;
  }
  co_return RemoteFetch::of(std::move(items));
}

std::optional<DateTime> MondaySyncService::_modifiedAt(const RemoteItem& item) const {
  return sync_times::parseRemoteTime(textField(item.fields, "updated_at"));
}

std::optional<models::Task> MondaySyncService::_applyItem(models::Task task, const RemoteItem& item) const {
  if (std::optional<std::string> name = textField(item.fields, "name")) task.title = std::move(*name);
  return task;
}

Task<PullOutcome> MondaySyncService::_pull() {
  Task<PullOpening> opening = _openPull(_target());
  const PullOpening pull = co_await std::move(opening);
  if (pull.end()) co_return *pull.end();
  const std::string& board = pull.start.target;

  for (models::Task& task : co_await _linkedTasks(pull.start.userId)) {
    const std::optional<MondayItemRef> ref = parseEventId(*task.externalEventId);
    if (!ref) {
      // An import keeps the bare item id; on this board it becomes "board#item" so pushes can name it.
      const RemoteItem* item = pull.fetched.find(board + "#" + *task.externalEventId);
      if (!item) continue;
      std::optional<models::Task> change = _pulledChange(task, *item);
      if (!change) change = _relinked(std::move(task), item->id);
      co_await _store(std::move(*change));
      continue;
    }
    if (ref->boardId != board) continue;  // another board's item: not in this listing
    if (const RemoteItem* item = pull.fetched.find(*task.externalEventId)) {
      co_await _applyPulled(std::move(task), *item);
    } else {
      co_await _unlinkGone(std::move(task));
    }
  }
  co_return PullOutcome::pulled();
}

}  // namespace tovra

#include "app/services/integrations/trello_sync_service.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/http/path_segment.h"
#include "app/core/ids/uuid.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/sync_times.h"
#include "app/services/integrations/task_import_exception.h"
#include "app/services/integrations/task_links.h"

namespace tovra {

namespace {

constexpr const char* kCardFields = "name,due,start,closed,dateLastActivity";

std::optional<TrelloCredentials> fromText(const std::string& credential) {
  const std::size_t newline = credential.find('\n');
  if (newline == std::string::npos) return std::nullopt;
  return TrelloCredentials{credential.substr(0, newline), credential.substr(newline + 1)};
}

std::optional<std::string> textField(const nlohmann::json& fields, const char* key) {
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::string idText(const nlohmann::json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

// A card time: none when absent or null; a value that is not a readable instant is an error.
std::optional<DateTime> cardTime(const nlohmann::json& fields, const char* key) {
  const auto found = fields.find(key);
  if (found == fields.end() || found->is_null()) return std::nullopt;
  std::optional<DateTime> parsed;
  if (found->is_string()) parsed = sync_times::parseRemoteTime(found->get<std::string>());
  if (!parsed) throw std::runtime_error(std::string("unreadable card time in \"") + key + "\"");
  return parsed;
}

bool isClosed(const nlohmann::json& fields) {
  const auto closed = fields.find("closed");
  return closed != fields.end() && closed->is_boolean() && closed->get<bool>();
}

bool answered(const SyncResponse& answer, std::initializer_list<int> statuses) {
  if (!answer.response) return false;
  return std::find(statuses.begin(), statuses.end(), answer.response->status) != statuses.end();
}

QueryParameters cardTimes(const models::Task& task) {
  return {{"name", task.title},
          {"start", sync_times::utcIsoText(*task.scheduledStart)},
          {"due", sync_times::utcIsoText(*task.scheduledEnd)}};
}

std::string cardPath(const std::string& cardId) { return "/cards/" + encodePathSegment(cardId); }

}  // namespace

TrelloSyncService::TrelloSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials,
                                     std::string baseUrl)
    : TaskSyncServiceBase(std::move(dependencies)),
      _credentials(std::move(credentials)),
      _baseUrl(std::move(baseUrl)) {}

Task<std::optional<TrelloCredentials>> TrelloSyncService::credentials() {
  std::shared_ptr<CredentialStore> store = _credentials;
  const std::optional<std::string> key = co_await store->read(kKeyKey);
  const std::optional<std::string> token = co_await store->read(kTokenKey);
  if (!key || key->empty() || !token || token->empty()) co_return std::nullopt;
  co_return TrelloCredentials{*key, *token};
}

Task<std::optional<std::string>> TrelloSyncService::_credential() {
  const std::optional<TrelloCredentials> pair = co_await credentials();
  if (!pair || pair->key.find('\n') != std::string::npos) co_return std::nullopt;
  co_return pair->key + "\n" + pair->token;
}

Task<SyncResponse> TrelloSyncService::request(std::string method, std::string path, TrelloCredentials credentials,
                                              QueryParameters parameters) {
  if (method != "GET" && method != "POST" && method != "PUT" && method != "DELETE")
    throw std::invalid_argument("Unsupported method " + method);
  std::erase_if(parameters, [](const auto& pair) { return pair.first == "key" || pair.first == "token"; });
  parameters.emplace_back("key", credentials.key);
  parameters.emplace_back("token", credentials.token);
  HttpRequest request{.method = std::move(method), .url = _baseUrl + "/1" + path + "?" + buildQuery(parameters)};
  co_return co_await sendSyncRequest(_http, std::move(request));
}

Task<bool> TrelloSyncService::_updateItem(std::string credential, models::Task task) {
  const SyncResponse answer =
      co_await request("PUT", cardPath(*task.externalEventId), *fromText(credential), cardTimes(task));
  co_return answered(answer, {200});
}

Task<bool> TrelloSyncService::_clearItemDate(std::string credential, models::Task task) {
  QueryParameters cleared{{"start", ""}, {"due", ""}};
  const SyncResponse answer =
      co_await request("PUT", cardPath(*task.externalEventId), *fromText(credential), std::move(cleared));
  co_return answered(answer, {200});
}

Task<bool> TrelloSyncService::_deleteItem(std::string credential, models::Task task) {
  const SyncResponse answer =
      co_await request("DELETE", cardPath(*task.externalEventId), *fromText(credential), QueryParameters());
  co_return answered(answer, {200, 204});
}

Task<std::optional<std::string>> TrelloSyncService::_createItem(std::string credential, std::string target,
                                                                models::Task task) {
  QueryParameters parameters = cardTimes(task);
  parameters.insert(parameters.begin(), {"idList", target});
  const SyncResponse answer = co_await request("POST", "/cards", *fromText(credential), std::move(parameters));
  if (!answered(answer, {200})) co_return std::nullopt;
  const nlohmann::json created = nlohmann::json::parse(answer.response->body);  // unreadable: the caller hears
  co_return idText(created.at("id"));
}

Task<RemoteFetch> TrelloSyncService::_fetchItems(std::string credential, std::string board) {
  QueryParameters fields{{"fields", kCardFields}};
  const SyncResponse answer = co_await request("GET", "/boards/" + encodePathSegment(board) + "/cards/all",
                                               *fromText(credential), std::move(fields));
  if (!answered(answer, {200})) co_return RemoteFetch::failed(answer.failureReason());
  const nlohmann::json listed = nlohmann::json::parse(answer.response->body);
  if (!listed.is_array()) throw std::runtime_error("the card listing is not a list");
  std::vector<RemoteItem> items;
  for (const nlohmann::json& card : listed) items.push_back(RemoteItem{.id = idText(card.at("id")), .fields = card});
  co_return RemoteFetch::of(std::move(items));
}

bool TrelloSyncService::_isDone(const RemoteItem& item) const { return isClosed(item.fields); }

std::optional<DateTime> TrelloSyncService::_modifiedAt(const RemoteItem& item) const {
  return sync_times::parseRemoteTime(textField(item.fields, "dateLastActivity"));
}

std::optional<models::Task> TrelloSyncService::_applyItem(models::Task task, const RemoteItem& item) const {
  const std::optional<DateTime> start = cardTime(item.fields, "start");
  const std::optional<DateTime> due = cardTime(item.fields, "due");
  if (!start || !due) return std::nullopt;  // one time alone places nothing
  if (std::optional<std::string> name = textField(item.fields, "name")) task.title = std::move(*name);
  task.scheduledStart = *start;
  task.scheduledEnd = *due;
  task_links::markScheduledUnlessCompleted(task);
  return task;
}

Task<void> TrelloSyncService::pushDeletedTask(models::Task task) {
  if (_isLinkedHere(task)) {
    // Until its card leaves the board, a card whose task was deleted here is never imported again.
    std::vector<std::string> deleted = _deletedCards();
    if (std::find(deleted.begin(), deleted.end(), *task.externalEventId) == deleted.end()) {
      deleted.push_back(*task.externalEventId);
      _setDeletedCards(deleted);
    }
  }
  co_await TaskSyncServiceBase::pushDeletedTask(std::move(task));
}

Task<std::vector<TrelloSyncTarget>> TrelloSyncService::fetchSyncTargets() {
  const std::optional<TrelloCredentials> pair = co_await credentials();
  if (!pair) throw TaskImportException(TaskImportErrorType::unauthorized, "Trello is not connected");
  QueryParameters parameters{{"fields", "name"}, {"filter", "open"}, {"lists", "open"}, {"list_fields", "name"}};
  const SyncResponse answer = co_await request("GET", "/members/me/boards", *pair, std::move(parameters));
  if (!answer.response) throw TaskImportException(TaskImportErrorType::offline, "Trello is unreachable");
  if (answer.response->status != 200)
    throw TaskImportException(TaskImportErrorType::api, "Trello API error " + std::to_string(answer.response->status));
  std::vector<TrelloSyncTarget> targets;
  for (const nlohmann::json& board : nlohmann::json::parse(answer.response->body).get<std::vector<nlohmann::json>>()) {
    TrelloSyncTarget target{.id = idText(board.at("id")), .name = board.at("name").get<std::string>()};
    const auto lists = board.find("lists");
    if (lists != board.end() && lists->is_array() && !lists->empty()) target.firstListId = idText(lists->front().at("id"));
    targets.push_back(std::move(target));
  }
  co_return targets;
}

Task<void> TrelloSyncService::setDualSyncBoard(std::string boardId, std::optional<std::string> listId) {
  _setTextPreference(kBoardKey, boardId);
  _setTextPreference(kListKey, listId);
  co_return;
}

Task<bool> TrelloSyncService::_cardIsGone(TrelloCredentials credentials, std::string cardId) {
  QueryParameters fields{{"fields", "id"}};
  const SyncResponse answer = co_await request("GET", cardPath(cardId), std::move(credentials), std::move(fields));
  co_return answered(answer, {404});
}

Task<PullOutcome> TrelloSyncService::_pull() {
  Task<PullOpening> opening = _openPull(_textPreference(kBoardKey));
  const PullOpening pull = co_await std::move(opening);
  if (pull.end()) co_return *pull.end();

  std::vector<std::string> deleted = _deletedCards();
  std::erase_if(deleted, [&](const std::string& id) { return !pull.fetched.find(id); });
  _setDeletedCards(deleted);

  std::unordered_set<std::string> linkedIds;
  for (models::Task& task : co_await _linkedTasks(pull.start.userId)) {
    const std::string cardId = *task.externalEventId;
    linkedIds.insert(cardId);
    if (const RemoteItem* item = pull.fetched.find(cardId)) {
      co_await _applyPulled(std::move(task), *item);
      continue;
    }
    // Not on this board: perhaps a card of another board the task was imported from.
    Task<bool> lookup = _cardIsGone(*fromText(pull.start.credential), cardId);
    if (!co_await std::move(lookup)) continue;
    co_await _unlinkGone(std::move(task));
  }

  for (const RemoteItem& card : pull.fetched.items) {
    if (linkedIds.contains(card.id) || isClosed(card.fields)) continue;
    if (std::find(deleted.begin(), deleted.end(), card.id) != deleted.end()) continue;
    linkedIds.insert(card.id);
    co_await _store(_imported(card, pull.start.userId));
  }
  co_return PullOutcome::pulled();
}

models::Task TrelloSyncService::_imported(const RemoteItem& card, const std::optional<std::string>& userId) const {
  const std::optional<DateTime> start = cardTime(card.fields, "start");
  const std::optional<DateTime> due = cardTime(card.fields, "due");
  const bool placed = start && due;
  const DateTime now = DateTime::now();
  return models::Task{
      .id = Uuid::v4(),
      .userId = userId,
      .title = textField(card.fields, "name").value_or(""),
      .status =
          std::string(models::taskStatusName(placed ? models::TaskStatus::scheduled : models::TaskStatus::backlog)),
      .scheduledStart = placed ? start : std::nullopt,
      .scheduledEnd = placed ? due : std::nullopt,
      .externalProvider = std::string(kProviderId),
      .externalEventId = card.id,
      .externalSyncedAt = now,
      .createdAt = now,
      .updatedAt = now};
}

std::vector<std::string> TrelloSyncService::_deletedCards() const {
  PreferencesStore* preferences = _preferenceStore();
  if (!preferences) return {};
  return preferences->getStringList(kDeletedCardsKey).value_or(std::vector<std::string>{});
}

void TrelloSyncService::_setDeletedCards(const std::vector<std::string>& ids) {
  PreferencesStore* preferences = _preferenceStore();
  if (!preferences) return;
  if (ids.empty()) {
    preferences->remove(kDeletedCardsKey);
  } else {
    preferences->setStringList(kDeletedCardsKey, ids);
  }
}

}  // namespace tovra

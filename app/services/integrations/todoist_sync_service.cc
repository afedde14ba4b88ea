#include "app/services/integrations/todoist_sync_service.h"

#include <chrono>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/http/path_segment.h"
#include "app/core/http/url.h"
#include "app/platform/credentials/credential_store.h"
#include "app/services/integrations/sync_times.h"
#include "app/services/integrations/task_links.h"

namespace tovra {

namespace {

// Todoist ids are texts in the REST API and may be numbers in older replies: both as text.
std::string idText(const nlohmann::json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

std::optional<std::string> textField(const nlohmann::json& fields, const char* key) {
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

bool flagField(const nlohmann::json& fields, const char* key) {
  const auto found = fields.find(key);
  return found != fields.end() && found->is_boolean() && found->get<bool>();
}

nlohmann::ordered_json taskBody(const models::Task& task) {
  nlohmann::ordered_json body;
  body["content"] = task.title;
  body["due_datetime"] = sync_times::utcIsoText(*task.scheduledStart);
  // Whole minutes: the seconds past the last one are dropped.
  const Duration length = *task.scheduledEnd - *task.scheduledStart;
  body["duration"] = std::chrono::duration_cast<std::chrono::minutes>(length).count();
  body["duration_unit"] = "minute";
  return body;
}

bool statusIs(const SyncResponse& answer, int a, int b = 0) {
  return answer.response && (answer.response->status == a || answer.response->status == b);
}

}  // namespace

TodoistSyncService::TodoistSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials,
                                       std::string baseUrl)
    : TaskSyncServiceBase(std::move(dependencies)),
      _credentials(std::move(credentials)),
      _baseUrl(std::move(baseUrl)) {}

Task<std::optional<std::string>> TodoistSyncService::_credential() {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  std::optional<std::string> token = co_await credentials->read(kTokenKey);
  if (token && token->empty()) token.reset();
  co_return token;
}

std::optional<std::string> TodoistSyncService::_target() const {
  if (!_flagPreference(kEnabledKey)) return std::nullopt;
  return std::string("enabled");
}

Task<SyncResponse> TodoistSyncService::_send(std::string method, std::string path, std::string credential,
                                             std::optional<std::string> jsonBody) {
  HttpRequest request{.method = std::move(method),
                      .url = _baseUrl + path,
                      .headers = {{"Authorization", "Bearer " + credential}}};
  if (jsonBody) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(*jsonBody);
  }
  co_return co_await sendSyncRequest(_http, std::move(request));
}

Task<bool> TodoistSyncService::_updateItem(std::string credential, models::Task task) {
  const std::string path = "/rest/v2/tasks/" + encodePathSegment(*task.externalEventId);
  const SyncResponse answer = co_await _send("POST", path, credential, taskBody(task).dump());
  co_return statusIs(answer, 200);
}

Task<bool> TodoistSyncService::_clearItemDate(std::string credential, models::Task task) {
  const std::string path = "/rest/v2/tasks/" + encodePathSegment(*task.externalEventId);
  const SyncResponse answer = co_await _send("POST", path, credential, R"({"due_string":"no date"})");
  co_return statusIs(answer, 200);
}

Task<bool> TodoistSyncService::_deleteItem(std::string credential, models::Task task) {
  const std::string path = "/rest/v2/tasks/" + encodePathSegment(*task.externalEventId);
  const SyncResponse answer = co_await _send("DELETE", path, credential, std::nullopt);
  co_return statusIs(answer, 204, 200);
}

Task<std::optional<std::string>> TodoistSyncService::_createItem(std::string credential, std::string,
                                                                 models::Task task) {
  const SyncResponse answer = co_await _send("POST", "/rest/v2/tasks", credential, taskBody(task).dump());
  if (!statusIs(answer, 200)) co_return std::nullopt;
  co_return idText(nlohmann::json::parse(answer.response->body).at("id"));  // unreadable: the caller hears
}

std::string TodoistSyncService::_storedSyncToken() const {
  const std::optional<std::string> token = _textPreference(kSyncTokenKey);
  if (!token || _textPreference(kSyncTokenUserKey) != _textPreference(kUserIdKey)) return "*";
  return *token;
}

Task<RemoteFetch> TodoistSyncService::_fetchItems(std::string credential, std::string) {
  _nextSyncToken.reset();
  HttpRequest request{.method = "POST",
                      .url = _baseUrl + "/sync/v9/sync",
                      .headers = {{"Authorization", "Bearer " + credential},
                                  {"Content-Type", "application/x-www-form-urlencoded"}},
                      .body = buildQuery({{"sync_token", _storedSyncToken()}, {"resource_types", R"(["items"])"}})};
  const SyncResponse answer = co_await sendSyncRequest(_http, std::move(request));
  if (!statusIs(answer, 200)) co_return RemoteFetch::failed(answer.failureReason());
  const nlohmann::json reply = nlohmann::json::parse(answer.response->body);
  std::vector<RemoteItem> items;
  if (reply.contains("items"))
    for (const nlohmann::json& fields : reply.at("items")) {
      if (!fields.contains("id")) continue;
      items.push_back(RemoteItem{.id = idText(fields.at("id")), .fields = fields});
    }
  _nextSyncToken = textField(reply, "sync_token");
  co_return RemoteFetch::of(std::move(items));
}

bool TodoistSyncService::_isDone(const RemoteItem& item) const { return flagField(item.fields, "checked"); }

std::optional<DateTime> TodoistSyncService::_modifiedAt(const RemoteItem& item) const {
  return sync_times::parseRemoteTime(textField(item.fields, "updated_at"));
}

std::optional<models::Task> TodoistSyncService::_applyItem(models::Task task, const RemoteItem& item) const {
  const auto due = item.fields.find("due");
  if (due == item.fields.end() || !due->is_object()) return std::nullopt;
  // A date without a time has no "datetime": nothing to place the task by.
  const std::optional<DateTime> start = sync_times::parseRemoteTime(textField(*due, "datetime"));
  if (!start) return std::nullopt;
  Duration length = sync_times::plannedLength(task);
  const auto duration = item.fields.find("duration");
  if (duration != item.fields.end() && duration->is_object() && duration->contains("amount")) {
    const std::int64_t amount = duration->at("amount").get<std::int64_t>();
    const bool days = textField(*duration, "unit") == "day";
    length = std::chrono::minutes(days ? amount * 1440 : amount);
  }
  task.scheduledStart = *start;
  task.scheduledEnd = *start + length;
  task_links::markScheduledUnlessCompleted(task);
  if (std::optional<std::string> content = textField(item.fields, "content")) task.title = std::move(*content);
  return task;
}

std::optional<models::Task> TodoistSyncService::_pulledChange(const models::Task& task, const RemoteItem& item) const {
  if (flagField(item.fields, "is_deleted")) return task_links::unlinkedItemGone(task);
  if (_isDone(item)) {
    if (task.statusEnum() == models::TaskStatus::completed) return std::nullopt;
    models::Task completed = task;
    completed.status = std::string(models::taskStatusName(models::TaskStatus::completed));
    completed.completedAt =
        sync_times::parseRemoteTime(textField(item.fields, "date_completed")).value_or(DateTime::now());
    return _relinked(std::move(completed), item.id);
  }
  const std::optional<DateTime> modified = _modifiedAt(item);
  if (modified && task.externalSyncedAt && !(*modified > *task.externalSyncedAt)) return std::nullopt;
  std::optional<models::Task> applied = _applyItem(task, item);
  if (!applied) return std::nullopt;
  return _relinked(std::move(*applied), item.id);
}

Task<PullOutcome> TodoistSyncService::_pull() {
  Task<PullStart> starting = _startPull(_target());
  const PullStart start = co_await std::move(starting);
  if (start.end) co_return *start.end;
  // The account the token will belong to: the one connected when the read was made.
  const std::optional<std::string> account = _textPreference(kUserIdKey);

  Task<PullFetch> fetch = _fetchForPull(start.credential, start.target);
  const PullFetch fetched = co_await std::move(fetch);
  if (fetched.end) co_return *fetched.end;
  const std::optional<std::string> nextToken = _nextSyncToken;

  std::unordered_map<std::string, models::Task> linked;
  for (models::Task& task : co_await _linkedTasks(start.userId)) linked.emplace(*task.externalEventId, std::move(task));
  for (const RemoteItem& item : fetched.items) {
    const auto found = linked.find(item.id);
    if (found == linked.end()) continue;  // items of tasks not linked here are not imported
    std::optional<models::Task> change = _pulledChange(found->second, item);
    if (!change) continue;
    if (!change->externalProvider) {
      _createdItems().forget(item.id);
      co_await _store(std::move(*change));
      linked.erase(found);
      continue;
    }
    found->second = co_await _store(std::move(*change));
  }
  if (nextToken) {
    _setTextPreference(kSyncTokenKey, nextToken);
    _setTextPreference(kSyncTokenUserKey, account);
  }
  co_return PullOutcome::pulled();
}

}  // namespace tovra

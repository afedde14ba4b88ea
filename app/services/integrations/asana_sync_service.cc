#include "app/services/integrations/asana_sync_service.h"

#include <initializer_list>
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

constexpr const char* kApi = "/api/1.0";

// Asana gives gids as text; a number is taken as its decimal text all the same.
std::string idText(const nlohmann::json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

std::optional<std::string> textField(const nlohmann::json& fields, const char* key) {
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Notes go only when the task has some, so notes written in Asana are not wiped.
nlohmann::ordered_json taskFields(const models::Task& task) {
  nlohmann::ordered_json data;
  data["name"] = task.title;
  if (task.notes) data["notes"] = *task.notes;
  return data;
}

bool succeededWith(const SyncResponse& answer, std::initializer_list<int> statuses) {
  if (!answer.response) return false;
  for (int status : statuses)
    if (answer.response->status == status) return true;
  return false;
}

}  // namespace

AsanaSyncService::AsanaSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials,
                                   std::string baseUrl)
    : TaskSyncServiceBase(std::move(dependencies)),
      _credentials(std::move(credentials)),
      _baseUrl(std::move(baseUrl)) {}

Task<std::optional<std::string>> AsanaSyncService::_credential() {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  std::optional<std::string> token = co_await credentials->read(kTokenKey);
  if (token && token->empty()) token.reset();
  co_return token;
}

Task<SyncResponse> AsanaSyncService::_send(std::string method, std::string path, std::string credential,
                                           std::optional<std::string> body) {
  HttpRequest request{.method = std::move(method),
                      .url = _baseUrl + kApi + path,
                      .headers = {{"Authorization", "Bearer " + credential}}};
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(*body);
  }
  co_return co_await sendSyncRequest(_http, std::move(request));
}

std::string AsanaSyncService::_taskPath(const models::Task& task) const {
  return "/tasks/" + encodePathSegment(*task.externalEventId);
}

Task<bool> AsanaSyncService::_updateItem(std::string credential, models::Task task) {
  nlohmann::ordered_json data = taskFields(task);
  data["due_at"] = sync_times::utcIsoText(*task.scheduledEnd);
  nlohmann::ordered_json body;
  body["data"] = std::move(data);
  const SyncResponse answer = co_await _send("PUT", _taskPath(task), credential, body.dump());
  co_return succeededWith(answer, {200});
}

Task<bool> AsanaSyncService::_clearItemDate(std::string credential, models::Task task) {
  const SyncResponse answer = co_await _send("PUT", _taskPath(task), credential, R"({"data":{"due_at":null}})");
  co_return succeededWith(answer, {200});
}

Task<bool> AsanaSyncService::_deleteItem(std::string credential, models::Task task) {
  const SyncResponse answer = co_await _send("DELETE", _taskPath(task), credential, std::nullopt);
  co_return succeededWith(answer, {200, 204});
}

Task<std::optional<std::string>> AsanaSyncService::_createItem(std::string credential, std::string target,
                                                               models::Task task) {
  nlohmann::ordered_json data = taskFields(task);
  data["workspace"] = target;
  data["assignee"] = "me";  // so the pull, which lists the user's tasks, finds it again
  data["due_at"] = sync_times::utcIsoText(*task.scheduledEnd);
  nlohmann::ordered_json body;
  body["data"] = std::move(data);
  const SyncResponse answer = co_await _send("POST", "/tasks", credential, body.dump());
  if (!succeededWith(answer, {200, 201})) co_return std::nullopt;
  const nlohmann::json created = nlohmann::json::parse(answer.response->body);  // unreadable: the caller hears
  co_return idText(created.at("data").at("gid"));
}

Task<RemoteFetch> AsanaSyncService::_fetchItems(std::string credential, std::string) {
  const SyncResponse me = co_await _send("GET", "/users/me", credential, std::nullopt);
  if (!succeededWith(me, {200})) co_return RemoteFetch::failed(me.failureReason());
  const nlohmann::json user = nlohmann::json::parse(me.response->body).at("data");
  std::vector<std::string> workspaces;
  if (user.contains("workspaces"))
    for (const nlohmann::json& workspace : user.at("workspaces")) workspaces.push_back(idText(workspace.at("gid")));

  std::vector<RemoteItem> items;
  for (const std::string& workspace : workspaces) {
    const std::string query = buildQuery({{"assignee", "me"},
                                          {"workspace", workspace},
                                          {"opt_fields", "name,completed,due_at,modified_at"}});
    const SyncResponse page = co_await _send("GET", "/tasks?" + query, credential, std::nullopt);
    if (!succeededWith(page, {200})) co_return RemoteFetch::failed(page.failureReason());
    const nlohmann::json listed = nlohmann::json::parse(page.response->body);
    for (const nlohmann::json& fields : listed.at("data"))
      items.push_back(RemoteItem{.id = idText(fields.at("gid")), .fields = fields});
  }
  co_return RemoteFetch::of(std::move(items));
}

bool AsanaSyncService::_isDone(const RemoteItem& item) const {
  const auto completed = item.fields.find("completed");
  return completed != item.fields.end() && completed->is_boolean() && completed->get<bool>();
}

std::optional<DateTime> AsanaSyncService::_modifiedAt(const RemoteItem& item) const {
  return sync_times::parseRemoteTime(textField(item.fields, "modified_at"));
}

std::optional<models::Task> AsanaSyncService::_applyItem(models::Task task, const RemoteItem& item) const {
  // A date without a time reads as no due time: nothing to place the task by, so nothing changes.
  const std::optional<DateTime> due = sync_times::parseRemoteTime(textField(item.fields, "due_at"));
  if (!due) return std::nullopt;
  task.scheduledEnd = *due;
  task.scheduledStart = sync_times::startBeforeEnd(task, *due);
  task_links::markScheduledUnlessCompleted(task);
  if (std::optional<std::string> name = textField(item.fields, "name")) task.title = std::move(*name);
  return task;
}

}  // namespace tovra

#include "tests/support/fake_sync_service.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/sync_times.h"

namespace tovra::testing {

namespace {
nlohmann::ordered_json itemBody(const models::Task& task) {
  nlohmann::ordered_json body;
  body["title"] = task.title;
  body["due"] = sync_times::utcIsoText(*task.scheduledEnd);
  return body;
}
}  // namespace

FakeSyncService::FakeSyncService(Dependencies dependencies, std::string baseUrl)
    : TaskSyncServiceBase(std::move(dependencies)), _baseUrl(std::move(baseUrl)) {}

Task<std::optional<std::string>> FakeSyncService::_credential() { co_return token; }

Task<SyncResponse> FakeSyncService::_send(std::string method, std::string path, std::string credential,
                                          std::optional<std::string> body) {
  HttpRequest request{.method = std::move(method),
                      .url = _baseUrl + path,
                      .headers = {{"Authorization", "Bearer " + credential}}};
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(*body);
  }
  co_return co_await sendSyncRequest(_http, std::move(request));
}

Task<bool> FakeSyncService::_updateItem(std::string credential, models::Task task) {
  const SyncResponse answer = co_await _send("PATCH", "/items/" + *task.externalEventId, credential, itemBody(task).dump());
  co_return answer.succeeded();
}

Task<bool> FakeSyncService::_clearItemDate(std::string credential, models::Task task) {
  const SyncResponse answer = co_await _send("PATCH", "/items/" + *task.externalEventId, credential, R"({"due":null})");
  co_return answer.succeeded();
}

Task<bool> FakeSyncService::_deleteItem(std::string credential, models::Task task) {
  const SyncResponse answer = co_await _send("DELETE", "/items/" + *task.externalEventId, credential, std::nullopt);
  co_return answer.succeeded();
}

Task<std::optional<std::string>> FakeSyncService::_createItem(std::string credential, std::string target, models::Task task) {
  const SyncResponse answer = co_await _send("POST", "/projects/" + target + "/items", credential, itemBody(task).dump());
  if (!answer.succeeded()) co_return std::nullopt;
  const auto created = nlohmann::json::parse(answer.response->body);  // unreadable: the caller hears of it
  co_return created.at("id").get<std::string>();
}

Task<RemoteFetch> FakeSyncService::_fetchItems(std::string credential, std::string target) {
  const SyncResponse answer = co_await _send("GET", "/projects/" + target + "/items", credential, std::nullopt);
  if (!answer.succeeded()) co_return RemoteFetch::failed(answer.failureReason());
  std::vector<RemoteItem> items;
  for (const auto& fields : nlohmann::json::parse(answer.response->body))
    items.push_back(RemoteItem{.id = fields.at("id").get<std::string>(), .fields = fields});
  co_return RemoteFetch::of(std::move(items));
}

bool FakeSyncService::_isDone(const RemoteItem& item) const { return item.fields.value("done", false); }

std::optional<DateTime> FakeSyncService::_modifiedAt(const RemoteItem& item) const {
  if (!item.fields.contains("modified_at")) return std::nullopt;
  return sync_times::parseRemoteTime(item.fields.at("modified_at").get<std::string>());
}

std::optional<models::Task> FakeSyncService::_applyItem(models::Task task, const RemoteItem& item) const {
  if (item.fields.contains("title")) task.title = item.fields.at("title").get<std::string>();
  if (item.fields.contains("due")) {
    const std::optional<DateTime> due = sync_times::parseRemoteTime(item.fields.at("due").get<std::string>());
    if (due) {
      task.scheduledEnd = *due;
      task.scheduledStart = sync_times::startBeforeEnd(task, *due);
    }
  }
  return task;
}

Task<PullOutcome> FakeSyncService::_pull() {
  mostPullsAtOnce = std::max(mostPullsAtOnce, ++_pullsRunning);
  Captured<PullOutcome> outcome = co_await captureFailure(TaskSyncServiceBase::_pull());
  --_pullsRunning;
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  co_return *outcome.value;
}

}  // namespace tovra::testing

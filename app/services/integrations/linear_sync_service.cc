#include "app/services/integrations/linear_sync_service.h"

#include <utility>
#include <vector>

#include "app/platform/credentials/credential_store.h"
#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/sync_times.h"

namespace tovra {

namespace {

constexpr const char* kCreateDocument =
    "mutation IssueCreate($input: IssueCreateInput!) {\n"
    "issueCreate(input: $input) { success issue { id } }\n"
    "}\n";
constexpr const char* kUpdateDocument =
    "mutation IssueUpdate($id: String!, $input: IssueUpdateInput!) {\n"
    "issueUpdate(id: $id, input: $input) { success }\n"
    "}\n";
constexpr const char* kDeleteDocument =
    "mutation IssueDelete($id: String!) {\n"
    "issueDelete(id: $id) { success }\n"
    "}\n";
constexpr const char* kViewerDocument = "query { viewer { id } }";
constexpr const char* kAssignedIssuesDocument =
    "query AssignedIssues($after: String) {\n"
    "viewer {\n"
    "assignedIssues(\n"
    "first: 50\n"
    "after: $after\n"
    ") {\n"
    "nodes { id title dueDate updatedAt state { type } }\n"
    "pageInfo { hasNextPage endCursor }\n"
    "}\n"
    "}\n"
    "}\n";

std::string idText(const nlohmann::json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

std::optional<std::string> textField(const nlohmann::json& fields, const char* key) {
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

void addIssueFields(nlohmann::ordered_json& input, const models::Task& task) {
  input["title"] = task.title;
  if (task.notes) input["description"] = *task.notes;  // none: the description in Linear stays
  input["dueDate"] = sync_times::localDateText(*task.scheduledEnd);
}

const nlohmann::json& objectAt(const nlohmann::json& parent, const char* key) {
  const nlohmann::json& child = parent.at(key);
  if (!child.is_object()) throw nlohmann::json::type_error::create(302, std::string(key) + " is not an object", &child);
  return child;
}

}  // namespace

LinearSyncService::LinearSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials,
                                     std::string baseUrl)
    : TaskSyncServiceBase(std::move(dependencies)),
      _credentials(std::move(credentials)),
      _baseUrl(std::move(baseUrl)) {}

Task<std::optional<std::string>> LinearSyncService::_credential() {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  std::optional<std::string> token = co_await credentials->read(kTokenKey);
  if (token && token->empty()) token.reset();
  co_return token;
}

Task<LinearSyncService::GraphqlResult> LinearSyncService::_graphql(std::string credential, std::string document,
                                                                   std::optional<nlohmann::ordered_json> variables) {
  nlohmann::ordered_json body;
  body["query"] = std::move(document);
  if (variables) body["variables"] = std::move(*variables);
  // Linear takes a personal key as the header value itself, without a scheme word.
  HttpRequest request{.method = "POST",
                      .url = _baseUrl + "/graphql",
                      .headers = {{"Authorization", credential}, {"Content-Type", "application/json"}},
                      .body = body.dump()};
  const SyncResponse answer = co_await sendSyncRequest(_http, std::move(request));
  if (!answer.response || answer.response->status != 200) co_return GraphqlResult{std::nullopt, answer.failureReason()};
  nlohmann::json reply = nlohmann::json::parse(answer.response->body);  // unreadable: the caller hears
  const auto errors = reply.find("errors");
  if (errors != reply.end() && !errors->is_null()) co_return GraphqlResult{std::nullopt, "errors"};
  const auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) co_return GraphqlResult{std::nullopt, "no data"};
  co_return GraphqlResult{std::move(*data), {}};
}

bool LinearSyncService::_succeeded(const GraphqlResult& result, const char* field) {
  if (!result.data) return false;
  const auto found = result.data->find(field);
  if (found == result.data->end() || !found->is_object()) return false;
  const auto success = found->find("success");
  return success != found->end() && success->is_boolean() && success->get<bool>();
}

Task<bool> LinearSyncService::_updateItem(std::string credential, models::Task task) {
  nlohmann::ordered_json input;
  addIssueFields(input, task);
  nlohmann::ordered_json variables;
  variables["id"] = *task.externalEventId;
  variables["input"] = std::move(input);
  const GraphqlResult result = co_await _graphql(credential, kUpdateDocument, std::move(variables));
  co_return _succeeded(result, "issueUpdate");
}

Task<bool> LinearSyncService::_clearItemDate(std::string credential, models::Task task) {
  nlohmann::ordered_json variables;
  variables["id"] = *task.externalEventId;
  variables["input"] = nlohmann::ordered_json{{"dueDate", nullptr}};
  const GraphqlResult result = co_await _graphql(credential, kUpdateDocument, std::move(variables));
  co_return _succeeded(result, "issueUpdate");
}

Task<bool> LinearSyncService::_deleteItem(std::string credential, models::Task task) {
  nlohmann::ordered_json variables;
  variables["id"] = *task.externalEventId;
  const GraphqlResult result = co_await _graphql(credential, kDeleteDocument, std::move(variables));
  co_return _succeeded(result, "issueDelete");
}

Task<std::optional<std::string>> LinearSyncService::_createItem(std::string credential, std::string target,
                                                                models::Task task) {
  // Assigned to the user, so the pull (which lists the user's assigned issues) finds it again.
  const GraphqlResult viewer = co_await _graphql(credential, kViewerDocument, std::nullopt);
  if (!viewer.data) co_return std::nullopt;
  const std::string assigneeId = idText(objectAt(*viewer.data, "viewer").at("id"));
  nlohmann::ordered_json input;
  input["teamId"] = target;
  addIssueFields(input, task);
  input["assigneeId"] = assigneeId;
  nlohmann::ordered_json variables;
  variables["input"] = std::move(input);
  const GraphqlResult result = co_await _graphql(credential, kCreateDocument, std::move(variables));
  if (!_succeeded(result, "issueCreate")) co_return std::nullopt;
  co_return idText(objectAt(result.data->at("issueCreate"), "issue").at("id"));
}

Task<RemoteFetch> LinearSyncService::_fetchItems(std::string credential, std::string) {
  std::vector<RemoteItem> items;
  nlohmann::ordered_json after = nullptr;
  while (true) {
    nlohmann::ordered_json variables;
    variables["after"] = after;
    const GraphqlResult result = co_await _graphql(credential, kAssignedIssuesDocument, std::move(variables));
    if (!result.data) co_return RemoteFetch::failed(result.failure);
    const nlohmann::json& issues = objectAt(objectAt(*result.data, "viewer"), "assignedIssues");
    const nlohmann::json& nodes = issues.at("nodes");
    if (!nodes.is_array()) throw nlohmann::json::type_error::create(302, "nodes is not a list", &nodes);
    for (const nlohmann::json& node : nodes) items.push_back(RemoteItem{.id = idText(node.at("id")), .fields = node});
    const nlohmann::json& pageInfo = objectAt(issues, "pageInfo");
    if (!pageInfo.value("hasNextPage", false)) break;
    after = pageInfo.at("endCursor").get<std::string>();
  }
  co_return RemoteFetch::of(std::move(items));
}

bool LinearSyncService::_isDone(const RemoteItem& item) const {
  const auto state = item.fields.find("state");
  if (state == item.fields.end() || !state->is_object()) return false;
  const std::optional<std::string> type = textField(*state, "type");
  return type == "completed" || type == "canceled";
}

std::optional<DateTime> LinearSyncService::_modifiedAt(const RemoteItem& item) const {
  return sync_times::parseRemoteTime(textField(item.fields, "updatedAt"));
}

std::optional<models::Task> LinearSyncService::_applyItem(models::Task task, const RemoteItem& item) const {
  // Only the title comes back: the due date in Linear is a day, the task's window is finer.
  if (std::optional<std::string> title = textField(item.fields, "title")) task.title = std::move(*title);
  return task;
}

}  // namespace tovra

#include "app/services/integrations/todoist_service.h"

#include <map>
#include <utility>

#include "app/core/http/url.h"
#include "app/services/integrations/todoist_card_parser.h"

namespace tovra {
namespace {

constexpr const char* kUserIdKey = "todoist_user_id";

// Todoist ids arrive as text or as numbers; both compare as their text.
std::string idText(const nlohmann::json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

}  // namespace

TodoistService::TodoistService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                               std::string host, std::shared_ptr<HttpClient> http,
                               IntegrationRevocations* revocations)
    : _host(std::move(host)),
      _connection(TokenImportKeys{.providerId = "todoist",
                                  .displayName = "Todoist",
                                  .keys = {{"todoist_token", true}, {kUserIdKey, false}, {"todoist_name", false}},
                                  .nameKey = "todoist_name"},
                  preferences, std::move(credentials), std::move(http), revocations) {}

HttpRequest TodoistService::_request(std::string method, std::string path, const std::string& token) const {
  return HttpRequest{.method = std::move(method), .url = _host + path,
                     .headers = {{"Authorization", "Bearer " + token}}};
}

Task<bool> TodoistService::connect(std::string, std::string token, std::optional<std::string>) {
  HttpRequest request = _request("POST", "/sync/v9/sync", token);
  request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  request.body = buildQuery({{"sync_token", "*"}, {"resource_types", R"(["user"])"}});
  const HttpResponse answer = co_await _connection.send(std::move(request));
  if (answer.status != 200) co_return false;
  const nlohmann::json reply = nlohmann::json::parse(answer.body);
  const auto user = reply.find("user");
  if (user == reply.end() || !user->is_object()) co_return false;
  const std::string userId = idText(user->at("id"));
  const std::optional<std::string> name = jsonText(*user, "full_name");
  co_await _connection.storeCredential("todoist_token", token);
  _connection.storePreference(kUserIdKey, userId);
  _connection.storeName(name);
  co_return true;
}

Task<std::vector<models::ExternalTaskCard>> TodoistService::fetchImportableCards() {
  const std::string token = (co_await _connection.requireCredentials()).at(0);
  const std::optional<std::string> userId = _connection.preference(kUserIdKey);
  if (!userId) throw TaskImportException(TaskImportErrorType::unauthorized, "Todoist is not connected");

  HttpRequest projectsRequest = _request("GET", "/rest/v2/projects", token);
  HttpResponse projectsAnswer = co_await _connection.send(std::move(projectsRequest));
  const nlohmann::json projects = co_await _connection.readJson(std::move(projectsAnswer), true);
  std::map<std::string, std::string> projectNames;
  for (const nlohmann::json& project : projects)
    projectNames[idText(project.at("id"))] = jsonText(project, "name").value_or("");

  HttpRequest tasksRequest = _request("GET", "/rest/v2/tasks", token);
  HttpResponse tasksAnswer = co_await _connection.send(std::move(tasksRequest));
  const nlohmann::json tasks = co_await _connection.readJson(std::move(tasksAnswer), false);
  std::vector<models::ExternalTaskCard> cards;
  for (const nlohmann::json& task : tasks) {
    const auto assignee = task.find("responsible_uid");
    if (assignee != task.end() && !assignee->is_null() && idText(*assignee) != *userId) continue;
    std::string projectName;
    if (const auto project = task.find("project_id"); project != task.end() && !project->is_null()) {
      const auto named = projectNames.find(idText(*project));
      if (named != projectNames.end()) projectName = named->second;
    }
    cards.push_back(cardFromTodoistJson(task, projectName));
  }
  co_return cards;
}

}  // namespace tovra

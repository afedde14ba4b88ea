#include "app/services/integrations/jira_sync_service.h"

#include <glib.h>

#include <regex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/http/path_segment.h"
#include "app/core/http/url.h"
#include "app/platform/credentials/credential_store.h"
#include "app/services/integrations/sync_times.h"

namespace tovra {

namespace {

std::string idText(const nlohmann::json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

std::string base64(const std::string& bytes) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(encoded);
  g_free(encoded);
  return out;
}

// http is allowed only where the token never leaves this machine.
bool isSafeSite(const std::string& site) {
  GUri* uri = g_uri_parse(site.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  if (host.empty()) return false;
  if (g_ascii_strcasecmp(scheme.c_str(), "https") == 0) return true;
  return g_ascii_strcasecmp(scheme.c_str(), "http") == 0 &&
         (host == "127.0.0.1" || host == "::1" || g_ascii_strcasecmp(host.c_str(), "localhost") == 0);
}

// One paragraph with the whole notes as one text node, line breaks included.
nlohmann::ordered_json adfDocument(const std::string& text) {
  nlohmann::ordered_json node{{"type", "text"}, {"text", text}};
  nlohmann::ordered_json paragraph{{"type", "paragraph"}, {"content", nlohmann::ordered_json::array({node})}};
  return nlohmann::ordered_json{
      {"type", "doc"}, {"version", 1}, {"content", nlohmann::ordered_json::array({paragraph})}};
}

void addIssueFields(nlohmann::ordered_json& fields, const models::Task& task) {
  fields["summary"] = task.title;
  if (task.notes) fields["description"] = adfDocument(*task.notes);  // none: Jira's description stays
  fields["duedate"] = sync_times::localDateText(*task.scheduledEnd);
}

bool statusIs(const SyncResponse& answer, int a, int b = 0) {
  return answer.response && (answer.response->status == a || answer.response->status == b);
}

const nlohmann::json& issueFields(const nlohmann::json& issue) {
  static const nlohmann::json empty = nlohmann::json::object();
  const auto found = issue.find("fields");
  return found != issue.end() && found->is_object() ? *found : empty;
}

}  // namespace

JiraSyncService::JiraSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials)
    : TaskSyncServiceBase(std::move(dependencies)), _credentials(std::move(credentials)) {}

std::optional<std::string> JiraSyncService::_site() const {
  std::optional<std::string> site = _textPreference(kSiteKey);
  if (!site || !isSafeSite(*site)) return std::nullopt;
  while (!site->empty() && site->back() == '/') site->pop_back();
  return site;
}

Task<std::optional<std::string>> JiraSyncService::_credential() {
  const std::optional<std::string> site = _site();
  const std::optional<std::string> email = _textPreference(kEmailKey);
  if (!site || !email || email->empty()) co_return std::nullopt;
  std::shared_ptr<CredentialStore> credentials = _credentials;
  const std::optional<std::string> token = co_await credentials->read(kTokenKey);
  if (!token || token->empty()) co_return std::nullopt;
  co_return "Basic " + base64(*email + ":" + *token);
}

std::optional<std::string> JiraSyncService::_target() const {
  static const std::regex kPlainKey("^[A-Z][A-Z0-9_]+$");
  std::optional<std::string> key = _textPreference(kProjectKey);
  if (!key || !std::regex_match(*key, kPlainKey)) return std::nullopt;
  return key;
}

Task<SyncResponse> JiraSyncService::_send(std::string method, std::string path, std::string credential,
                                          std::optional<std::string> body) {
  const std::optional<std::string> site = _site();
  if (!site) co_return SyncResponse{};
  HttpRequest request{.method = std::move(method),
                      .url = *site + path,
                      .headers = {{"Authorization", credential}, {"Accept", "application/json"}}};
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(*body);
  }
  co_return co_await sendSyncRequest(_http, std::move(request));
}

Task<bool> JiraSyncService::_updateItem(std::string credential, models::Task task) {
  nlohmann::ordered_json fields;
  addIssueFields(fields, task);
  nlohmann::ordered_json body;
  body["fields"] = std::move(fields);
  const std::string path = "/rest/api/3/issue/" + encodePathSegment(*task.externalEventId);
  const SyncResponse answer = co_await _send("PUT", path, credential, body.dump());
  co_return statusIs(answer, 200, 204);
}

Task<bool> JiraSyncService::_clearItemDate(std::string credential, models::Task task) {
  const std::string path = "/rest/api/3/issue/" + encodePathSegment(*task.externalEventId);
  const SyncResponse answer = co_await _send("PUT", path, credential, R"({"fields":{"duedate":null}})");
  co_return statusIs(answer, 200, 204);
}

Task<bool> JiraSyncService::_deleteItem(std::string credential, models::Task task) {
  const std::string path = "/rest/api/3/issue/" + encodePathSegment(*task.externalEventId);
  const SyncResponse answer = co_await _send("DELETE", path, credential, std::nullopt);
  co_return statusIs(answer, 200, 204);
}

Task<std::optional<std::string>> JiraSyncService::_createItem(std::string credential, std::string target,
                                                              models::Task task) {
  nlohmann::ordered_json fields;
  fields["project"] = nlohmann::ordered_json{{"key", target}};
  addIssueFields(fields, task);
  fields["issuetype"] = nlohmann::ordered_json{{"name", "Task"}};
  nlohmann::ordered_json body;
  body["fields"] = std::move(fields);
  const SyncResponse answer = co_await _send("POST", "/rest/api/3/issue", credential, body.dump());
  if (!statusIs(answer, 200, 201)) co_return std::nullopt;
  co_return idText(nlohmann::json::parse(answer.response->body).at("id"));  // unreadable: the caller hears
}

Task<RemoteFetch> JiraSyncService::_fetchItems(std::string credential, std::string target) {
  // The key passed the plain-key test, so it cannot end the quoted text.
  const std::string jql = "assignee = currentUser() OR (project = \"" + target + "\" AND reporter = currentUser())";
  std::vector<RemoteItem> items;
  std::int64_t start = 0;
  while (true) {
    const std::string query =
        buildQuery({{"jql", jql}, {"startAt", std::to_string(start)}, {"fields", "summary,status,updated"}});
    const SyncResponse page = co_await _send("GET", "/rest/api/3/search?" + query, credential, std::nullopt);
    if (!statusIs(page, 200)) co_return RemoteFetch::failed(page.failureReason());
    const nlohmann::json reply = nlohmann::json::parse(page.response->body);
    const nlohmann::json& issues = reply.at("issues");
    if (!issues.is_array()) throw nlohmann::json::type_error::create(302, "issues is not a list", &issues);
    const std::int64_t total = reply.at("total").get<std::int64_t>();
    for (const nlohmann::json& issue : issues)
      items.push_back(RemoteItem{.id = idText(issue.at("id")), .fields = issue});
    start += static_cast<std::int64_t>(issues.size());
    if (issues.empty() || start >= total) break;
  }
  co_return RemoteFetch::of(std::move(items));
}

bool JiraSyncService::_isDone(const RemoteItem& item) const {
  const nlohmann::json& fields = issueFields(item.fields);
  const nlohmann::json::json_pointer key("/status/statusCategory/key");
  return fields.contains(key) && fields.at(key) == "done";
}

std::optional<DateTime> JiraSyncService::_modifiedAt(const RemoteItem& item) const {
  const nlohmann::json& fields = issueFields(item.fields);
  const auto updated = fields.find("updated");
  if (updated == fields.end() || !updated->is_string()) return std::nullopt;
  return sync_times::parseRemoteTime(updated->get<std::string>());
}

std::optional<models::Task> JiraSyncService::_applyItem(models::Task task, const RemoteItem& item) const {
  // Only the summary comes back: the date in Jira is a day, the task's window is finer.
  const nlohmann::json& fields = issueFields(item.fields);
  const auto summary = fields.find("summary");
  if (summary != fields.end() && summary->is_string()) task.title = summary->get<std::string>();
  return task;
}

}  // namespace tovra

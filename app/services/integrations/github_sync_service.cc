#include "app/services/integrations/github_sync_service.h"

#include <charconv>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/core/http/path_segment.h"
#include "app/core/http/url.h"
#include "app/platform/credentials/credential_store.h"
#include "app/services/integrations/sync_times.h"
#include "app/services/integrations/task_import_exception.h"
#include "app/services/integrations/task_links.h"

namespace tovra {

namespace {

// A runaway chain of "next" links ends the listing as a failure instead of looping.
constexpr int kMaxPages = 100;

bool onlyOf(std::string_view text, std::string_view extra, std::size_t maxLength) {
  if (text.empty() || text.size() > maxLength) return false;
  for (char c : text) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum && extra.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::optional<std::string> textField(const nlohmann::json& fields, const char* key) {
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

bool isPullRequest(const nlohmann::json& fields) {
  const auto found = fields.find("pull_request");
  return found != fields.end() && !found->is_null() && !found->empty();
}

// The target of `rel="next"` in a Link header, or none.
std::optional<std::string> nextLink(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  std::string_view rest = *header;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view entry = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    const std::size_t open = entry.find('<');
    const std::size_t close = entry.find('>');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) continue;
    if (entry.find("rel=\"next\"", close) == std::string_view::npos) continue;
    return std::string(entry.substr(open + 1, close - open - 1));
  }
  return std::nullopt;
}

}  // namespace

GithubSyncService::GithubSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials,
                                     std::string baseUrl)
    : TaskSyncServiceBase(std::move(dependencies)),
      _credentials(std::move(credentials)),
      _baseUrl(std::move(baseUrl)) {}

std::optional<GithubIssueRef> GithubSyncService::parseRepository(const std::string& fullName) {
  const std::size_t slash = fullName.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string owner = fullName.substr(0, slash);
  const std::string repository = fullName.substr(slash + 1);
  if (!onlyOf(owner, "-", 39) || !onlyOf(repository, "._-", 100)) return std::nullopt;
  if (repository == "." || repository == "..") return std::nullopt;
  return GithubIssueRef{.owner = owner, .repository = repository};
}

std::optional<GithubIssueRef> GithubSyncService::parseEventId(const std::string& itemId) {
  const std::size_t hash = itemId.find('#');
  if (hash == std::string::npos || itemId.find('#', hash + 1) != std::string::npos) return std::nullopt;
  const std::string_view digits = std::string_view(itemId).substr(hash + 1);
  if (!onlyOf(digits, "", 18) || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::optional<GithubIssueRef> issue = parseRepository(itemId.substr(0, hash));
  if (!issue) return std::nullopt;
  std::from_chars(digits.data(), digits.data() + digits.size(), issue->number);
  return issue;
}

models::Task GithubSyncService::withLink(models::Task task, std::string itemId, DateTime syncedAt) {
  return task_links::relinked(std::move(task), kProviderId, std::move(itemId), syncedAt);
}

Task<std::optional<std::string>> GithubSyncService::_credential() {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  std::optional<std::string> token = co_await credentials->read(kTokenKey);
  if (token && token->empty()) token.reset();
  co_return token;
}

std::optional<std::string> GithubSyncService::_target() const {
  std::optional<std::string> repository = _textPreference(kRepoKey);
  if (!repository || !parseRepository(*repository)) return std::nullopt;  // never put a stray name in a path
  return repository;
}

Task<SyncResponse> GithubSyncService::request(std::string method, std::string path, std::string token,
                                              std::optional<nlohmann::ordered_json> jsonBody) {
  if (method != "GET" && method != "POST" && method != "PATCH")
    throw std::invalid_argument("Unsupported method " + method);
  HttpRequest request{.method = std::move(method),
                      .url = _baseUrl + path,
                      .headers = {{"Authorization", "Bearer " + token},
                                  {"Accept", "application/vnd.github+json"}}};  // the client names itself
  if (jsonBody) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = jsonBody->dump();
  }
  co_return co_await sendSyncRequest(_http, std::move(request));
}

std::string GithubSyncService::_issuePath(const GithubIssueRef& issue) const {
  return "/repos/" + encodePathSegment(issue.owner) + "/" + encodePathSegment(issue.repository) + "/issues/" +
         std::to_string(issue.number);
}

Task<bool> GithubSyncService::setIssueState(std::string token, GithubIssueRef issue, nlohmann::ordered_json body) {
  const SyncResponse answer = co_await request("PATCH", _issuePath(issue), token, std::move(body));
  co_return answer.response && answer.response->status == 200;
}

Task<std::vector<std::string>> GithubSyncService::fetchSyncTargets() {
  const std::optional<std::string> token = co_await _credential();
  if (!token) throw TaskImportException(TaskImportErrorType::unauthorized, "GitHub is not connected");
  const std::string path =
      "/user/repos?" + buildQuery({{"per_page", "100"}, {"sort", "updated"}, {"affiliation", "owner,collaborator"}});
  const SyncResponse answer = co_await request("GET", path, *token, std::nullopt);
  if (!answer.response) throw TaskImportException(TaskImportErrorType::offline, "GitHub is unreachable");
  if (answer.response->status != 200)
    throw TaskImportException(TaskImportErrorType::api, "GitHub API error " + std::to_string(answer.response->status));
  // One page only: the most recently updated hundred are what the dialog offers.
  std::vector<std::string> names;
  for (const nlohmann::json& repository : nlohmann::json::parse(answer.response->body).get<std::vector<nlohmann::json>>())
    names.push_back(repository.at("full_name").get<std::string>());
  co_return names;
}

Task<void> GithubSyncService::setDualSyncRepo(std::string fullName) {
  if (!parseRepository(fullName)) throw std::invalid_argument("Not a repository name (owner/name)");
  _setTextPreference(kRepoKey, fullName);
  co_return;
}

Task<models::Task> GithubSyncService::pushCompletionChange(models::Task task) {
  if (!_isLinkedHere(task)) co_return task;
  const std::optional<std::string> token = co_await _credential();
  if (!token) co_return task;
  const std::optional<GithubIssueRef> issue = parseEventId(*task.externalEventId);
  if (!issue) co_return task;
  nlohmann::ordered_json body;
  if (task.statusEnum() == models::TaskStatus::completed) {
    body["state"] = "closed";
    body["state_reason"] = "completed";
  } else {
    body["state"] = "open";
  }
  if (!co_await setIssueState(*token, *issue, std::move(body))) co_return task;
  const std::string itemId = *task.externalEventId;
  co_return co_await _store(_relinked(std::move(task), itemId));
}

Task<bool> GithubSyncService::_updateItem(std::string credential, models::Task task) {
  const std::optional<GithubIssueRef> issue = parseEventId(*task.externalEventId);
  if (!issue) co_return false;
  nlohmann::ordered_json body;
  body["title"] = task.title;
  const SyncResponse answer = co_await request("PATCH", _issuePath(*issue), credential, std::move(body));
  co_return answer.response && answer.response->status == 200;
}

Task<bool> GithubSyncService::_deleteItem(std::string credential, models::Task task) {
  const std::optional<GithubIssueRef> issue = parseEventId(*task.externalEventId);
  if (!issue) co_return false;
  nlohmann::ordered_json body;
  body["state"] = "closed";
  co_return co_await setIssueState(credential, *issue, std::move(body));
}

Task<std::optional<std::string>> GithubSyncService::_createItem(std::string credential, std::string target,
                                                                models::Task task) {
  const GithubIssueRef repository = *parseRepository(target);  // _target gives only well-formed names
  nlohmann::ordered_json body;
  body["title"] = task.title;
  if (task.notes) body["body"] = *task.notes;
  // Assigned to the user, or the assigned listing of the next pull would miss it and unlink the task.
  const std::optional<std::string> username = _textPreference(kUsernameKey);
  if (username && !username->empty()) body["assignees"] = nlohmann::ordered_json::array({*username});
  const std::string path =
      "/repos/" + encodePathSegment(repository.owner) + "/" + encodePathSegment(repository.repository) + "/issues";
  const SyncResponse answer = co_await request("POST", path, credential, std::move(body));
  if (!answer.response || (answer.response->status != 200 && answer.response->status != 201)) co_return std::nullopt;
  const nlohmann::json created = nlohmann::json::parse(answer.response->body);  // unreadable: the caller hears
  co_return target + "#" + std::to_string(created.at("number").get<std::int64_t>());
}

Task<RemoteFetch> GithubSyncService::_fetchItems(std::string credential, std::string) {
  std::vector<RemoteItem> items;
  std::string path = "/issues?" + buildQuery({{"filter", "assigned"}, {"state", "all"}, {"per_page", "100"}});
  for (int page = 0;; ++page) {
    if (page == kMaxPages) co_return RemoteFetch::failed("too many pages");
    const SyncResponse answer = co_await request("GET", path, credential, std::nullopt);
    if (!answer.response || answer.response->status != 200) co_return RemoteFetch::failed(answer.failureReason());
    const nlohmann::json listed = nlohmann::json::parse(answer.response->body);
    if (!listed.is_array()) throw std::runtime_error("the issue listing is not a list");
    for (const nlohmann::json& issue : listed) {
      const auto repository = issue.find("repository");
      const auto number = issue.find("number");
      if (repository == issue.end() || !repository->is_object() || number == issue.end()) continue;
      const std::optional<std::string> fullName = textField(*repository, "full_name");
      if (!fullName) continue;
      // Pull requests stay in the list so their tasks do not count as missing; they change nothing.
      items.push_back(RemoteItem{.id = *fullName + "#" + std::to_string(number->get<std::int64_t>()), .fields = issue});
    }
    const std::optional<std::string> next = nextLink(answer.response->header("Link"));
    if (!next) break;
    // The next page must stay on this API host: the token goes with it.
    if (next->rfind(_baseUrl + "/", 0) != 0) co_return RemoteFetch::failed("next page on another host");
    path = next->substr(_baseUrl.size());
  }
  co_return RemoteFetch::of(std::move(items));
}

bool GithubSyncService::_isDone(const RemoteItem& item) const {
  return !isPullRequest(item.fields) && textField(item.fields, "state") == "closed";
}

std::optional<DateTime> GithubSyncService::_modifiedAt(const RemoteItem& item) const {
  return sync_times::parseRemoteTime(textField(item.fields, "updated_at"));
}

std::optional<models::Task> GithubSyncService::_applyItem(models::Task task, const RemoteItem& item) const {
  if (isPullRequest(item.fields)) return std::nullopt;
  // Only the title comes back: an issue open again does not reopen a completed task.
  if (std::optional<std::string> title = textField(item.fields, "title")) task.title = std::move(*title);
  return task;
}

}  // namespace tovra

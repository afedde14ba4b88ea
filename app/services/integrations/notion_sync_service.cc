#include "app/services/integrations/notion_sync_service.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "app/core/http/path_segment.h"
#include "app/core/http/url.h"
#include "app/platform/credentials/credential_store.h"
#include "app/services/integrations/sync_times.h"
#include "app/services/integrations/task_links.h"

namespace tovra {

namespace {

constexpr int kMaxPages = 100;

std::optional<std::string> textField(const nlohmann::json& fields, const char* key) {
  if (!fields.is_object()) return std::nullopt;
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

bool answered200(const SyncResponse& answer) { return answer.response && answer.response->status == 200; }

std::string pagePath(const std::string& pageId) { return "/pages/" + encodePathSegment(pageId); }
std::string databasePath(const std::string& databaseId) { return "/databases/" + encodePathSegment(databaseId); }

nlohmann::ordered_json pageProperties(const NotionSchema& schema, const models::Task& task) {
  nlohmann::ordered_json properties;
  properties[schema.titleProperty]["title"] = nlohmann::ordered_json::array({{{"text", {{"content", task.title}}}}});
  if (schema.dateProperty) {
    nlohmann::ordered_json date;
    date["start"] = sync_times::utcIsoText(*task.scheduledStart);
    date["end"] = sync_times::utcIsoText(*task.scheduledEnd);
    properties[*schema.dateProperty]["date"] = std::move(date);
  }
  return properties;
}

// The page with `dateProperty` as its only date property: the push writes the schema's date property, so
// the pull reads that one, whatever order the page lists its properties in.
nlohmann::json withOnlyDate(const nlohmann::ordered_json& page, const std::optional<std::string>& dateProperty) {
  nlohmann::ordered_json kept = page;
  const auto properties = page.find("properties");
  if (properties == page.end() || !properties->is_object()) return nlohmann::json(kept);
  nlohmann::ordered_json only = nlohmann::ordered_json::object();
  for (const auto& [name, property] : properties->items())
    if (textField(property, "type") != "date" || name == dateProperty) only[name] = property;
  kept["properties"] = std::move(only);
  return nlohmann::json(kept);
}

// The title and date properties a push writes: the first of each in the database's order.
struct SchemaNames {
  std::optional<std::string> title;
  std::optional<std::string> date;
};

SchemaNames schemaNames(const std::string& databaseBody) {
  const nlohmann::ordered_json database = nlohmann::ordered_json::parse(databaseBody);
  SchemaNames names;
  const auto properties = database.find("properties");
  if (properties == database.end() || !properties->is_object()) return names;
  for (const auto& [name, property] : properties->items()) {
    const std::optional<std::string> type = textField(property, "type");
    if (type == "title") names.title = name;
    if (type == "date" && !names.date) names.date = name;
  }
  return names;
}

// A page time with a time of day; one that does not read is an error.
DateTime pageTime(const std::string& text) {
  const std::optional<DateTime> parsed = sync_times::parseRemoteTime(text);
  if (!parsed) throw std::runtime_error("unreadable page time");
  return *parsed;
}

}  // namespace

NotionSyncService::NotionSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials,
                                     std::string baseUrl)
    : TaskSyncServiceBase(std::move(dependencies)),
      _credentials(std::move(credentials)),
      _baseUrl(std::move(baseUrl)) {}

Task<std::optional<std::string>> NotionSyncService::_credential() {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  std::optional<std::string> token = co_await credentials->read(kTokenKey);
  if (token && token->empty()) token.reset();
  co_return token;
}

Task<SyncResponse> NotionSyncService::request(std::string method, std::string path, std::string token,
                                              std::optional<nlohmann::ordered_json> jsonBody) {
  if (method != "GET" && method != "POST" && method != "PATCH")
    throw std::invalid_argument("Unsupported method " + method);
  HttpRequest request{.method = method,
                      .url = _baseUrl + "/v1" + path,
                      .headers = {{"Authorization", "Bearer " + token},
                                  {"Notion-Version", "2022-06-28"},
                                  {"Content-Type", "application/json"}}};
  if (method != "GET") request.body = jsonBody ? jsonBody->dump() : "{}";
  co_return co_await sendSyncRequest(_http, std::move(request));
}

Task<std::optional<NotionSchema>> NotionSyncService::_databaseSchema(std::string token, std::string databaseId) {
  const SyncResponse answer = co_await request("GET", databasePath(databaseId), token, std::nullopt);
  if (!answered200(answer)) co_return std::nullopt;
  const SchemaNames names = schemaNames(answer.response->body);
  if (!names.title) co_return std::nullopt;
  co_return NotionSchema{.titleProperty = *names.title, .dateProperty = names.date};
}

Task<bool> NotionSyncService::_updateItem(std::string credential, models::Task task) {
  const std::optional<std::string> database = _target();
  if (!database) co_return false;
  const std::optional<NotionSchema> schema = co_await _databaseSchema(credential, *database);
  if (!schema) co_return false;
  nlohmann::ordered_json body;
  body["properties"] = pageProperties(*schema, task);
  co_return answered200(co_await request("PATCH", pagePath(*task.externalEventId), credential, std::move(body)));
}

Task<bool> NotionSyncService::_clearItemDate(std::string credential, models::Task task) {
  const std::optional<std::string> database = _target();
  if (!database) co_return false;
  const std::optional<NotionSchema> schema = co_await _databaseSchema(credential, *database);
  if (!schema || !schema->dateProperty) co_return false;
  nlohmann::ordered_json body;
  body["properties"][*schema->dateProperty]["date"] = nullptr;
  co_return answered200(co_await request("PATCH", pagePath(*task.externalEventId), credential, std::move(body)));
}

Task<bool> NotionSyncService::_deleteItem(std::string credential, models::Task task) {
  nlohmann::ordered_json body;
  body["archived"] = true;
  co_return answered200(co_await request("PATCH", pagePath(*task.externalEventId), credential, std::move(body)));
}

Task<std::optional<std::string>> NotionSyncService::_createItem(std::string credential, std::string target,
                                                                models::Task task) {
  const std::optional<NotionSchema> schema = co_await _databaseSchema(credential, target);
  if (!schema) co_return std::nullopt;
  nlohmann::ordered_json body;
  body["parent"]["database_id"] = target;
  body["properties"] = pageProperties(*schema, task);
  const SyncResponse answer = co_await request("POST", "/pages", credential, std::move(body));
  if (!answered200(answer)) co_return std::nullopt;
  const nlohmann::json created = nlohmann::json::parse(answer.response->body);  // unreadable: the caller hears
  co_return created.at("id").get<std::string>();
}

Task<RemoteFetch> NotionSyncService::_fetchItems(std::string credential, std::string database) {
  // Read once per pull: the date property the pages' times come from.
  const SyncResponse schema = co_await request("GET", databasePath(database), credential, std::nullopt);
  if (!answered200(schema)) co_return RemoteFetch::failed(schema.failureReason());
  const std::optional<std::string> dateProperty = schemaNames(schema.response->body).date;
  std::vector<RemoteItem> items;
  std::optional<std::string> cursor;
  for (int page = 0;; ++page) {
    if (page == kMaxPages) co_return RemoteFetch::failed("too many pages");
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    if (cursor) body["start_cursor"] = *cursor;
    const SyncResponse answer =
        co_await request("POST", databasePath(database) + "/query", credential, std::move(body));
    if (!answered200(answer)) co_return RemoteFetch::failed(answer.failureReason());
    const nlohmann::ordered_json listed = nlohmann::ordered_json::parse(answer.response->body);
    for (const nlohmann::ordered_json& result : listed.at("results"))
      items.push_back(RemoteItem{.id = result.at("id").get<std::string>(), .fields = withOnlyDate(result, dateProperty)});
    const auto more = listed.find("has_more");
    cursor = textField(listed, "next_cursor");
    if (more == listed.end() || !more->is_boolean() || !more->get<bool>() || !cursor) break;
  }
  co_return RemoteFetch::of(std::move(items));
}

std::optional<DateTime> NotionSyncService::_modifiedAt(const RemoteItem& item) const {
  return sync_times::parseRemoteTime(textField(item.fields, "last_edited_time"));
}

std::optional<models::Task> NotionSyncService::_applyItem(models::Task task, const RemoteItem& item) const {
  std::optional<std::string> title;
  std::optional<nlohmann::json> date;
  const auto properties = item.fields.find("properties");
  if (properties != item.fields.end() && properties->is_object()) {
    for (const nlohmann::json& property : *properties) {
      const std::optional<std::string> type = textField(property, "type");
      if (type == "title") {
        std::string text;
        for (const nlohmann::json& piece : property.at("title")) text += textField(piece, "plain_text").value_or("");
        title = std::move(text);
      } else if (type == "date") {
        const auto value = property.find("date");
        if (value != property.end() && !value->is_null()) date = *value;
      }
    }
  }
  // An untitled page keeps the local title rather than blanking it.
  if (title && !title->empty()) task.title = std::move(*title);
  const std::optional<std::string> start = date ? textField(*date, "start") : std::nullopt;
  if (start && start->find('T') != std::string::npos) {
    task.scheduledStart = pageTime(*start);
    const std::optional<std::string> end = textField(*date, "end");
    task.scheduledEnd = end && end->find('T') != std::string::npos ? pageTime(*end)
                                                                   : *task.scheduledStart + std::chrono::minutes(30);
    task_links::markScheduledUnlessCompleted(task);
  }
  return task;
}

Task<bool> NotionSyncService::_pageIsGone(std::string token, std::string pageId) {
  const SyncResponse answer = co_await request("GET", pagePath(pageId), token, std::nullopt);
  if (!answer.response) co_return false;
  if (answer.response->status == 404) co_return true;
  if (answer.response->status != 200) co_return false;
  const nlohmann::json page = nlohmann::json::parse(answer.response->body, nullptr, false);
  if (!page.is_object()) co_return false;
  const auto archived = page.find("archived");
  co_return archived != page.end() && archived->is_boolean() && archived->get<bool>();
}

Task<PullOutcome> NotionSyncService::_pull() {
  Task<PullOpening> opening = _openPull(_target());
  const PullOpening pull = co_await std::move(opening);
  if (pull.end()) co_return *pull.end();

  for (models::Task& task : co_await _linkedTasks(pull.start.userId)) {
    const std::string pageId = *task.externalEventId;
    if (const RemoteItem* item = pull.fetched.find(pageId)) {
      co_await _applyPulled(std::move(task), *item);
      continue;
    }
    // Not in this database's query: perhaps a page of another database the task was imported from.
    Task<bool> lookup = _pageIsGone(pull.start.credential, pageId);
    if (!co_await std::move(lookup)) continue;
    co_await _unlinkGone(std::move(task));
  }
  co_return PullOutcome::pulled();
}

}  // namespace tovra

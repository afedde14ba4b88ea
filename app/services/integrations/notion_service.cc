#include "app/services/integrations/notion_service.h"

#include <utility>

#include "app/core/http/path_segment.h"
#include "app/core/http/url.h"
#include "app/services/integrations/notion_card_parser.h"

namespace tovra {
namespace {

struct NotionDatabase {
  std::string id;
  std::string title;
};

std::optional<std::string> nextCursor(const nlohmann::json& page) {
  if (!page.value("has_more", false)) return std::nullopt;
  return page.at("next_cursor").get<std::string>();
}

}  // namespace

NotionService::NotionService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                             std::string host, std::shared_ptr<HttpClient> http, IntegrationRevocations* revocations)
    : _host(std::move(host)),
      _connection(TokenImportKeys{.providerId = "notion",
                                  .displayName = "Notion",
                                  .keys = {{"notion_token", true}, {"notion_name", false}},
                                  .nameKey = "notion_name"},
                  preferences, std::move(credentials), std::move(http), revocations) {}

Task<HttpResponse> NotionService::_send(std::string method, std::string path, std::optional<nlohmann::json> body,
                                        std::string token) {
  HttpRequest request{.method = std::move(method),
                      .url = _host + "/v1" + path,
                      .headers = {{"Authorization", "Bearer " + token},
                                  {"Notion-Version", "2022-06-28"},
                                  {"Content-Type", "application/json"}}};
  if (body) request.body = body->dump();
  co_return co_await _connection.send(std::move(request));
}

Task<bool> NotionService::connect(std::string, std::string token, std::optional<std::string>) {
  const HttpResponse answer = co_await _send("GET", "/users/me", std::nullopt, token);
  if (answer.status != 200) co_return false;
  const nlohmann::json me = nlohmann::json::parse(answer.body);
  co_await _connection.storeCredential("notion_token", token);
  _connection.storeName(jsonText(me, "name"));
  co_return true;
}

Task<std::vector<models::ExternalTaskCard>> NotionService::fetchImportableCards() {
  const std::string token = (co_await _connection.requireCredentials()).at(0);
  std::vector<NotionDatabase> databases;
  std::optional<std::string> cursor;
  do {
    nlohmann::json search = {{"filter", {{"value", "database"}, {"property", "object"}}}};
    if (cursor) search["start_cursor"] = *cursor;
    HttpResponse answer = co_await _send("POST", "/search", std::move(search), token);
    const nlohmann::json page = co_await _connection.readJson(std::move(answer), true);
    for (const nlohmann::json& database : page.at("results"))
      databases.push_back(NotionDatabase{database.at("id").get<std::string>(),
                                         notionPlainText(database.value("title", nlohmann::json()))});
    cursor = nextCursor(page);
  } while (cursor);

  std::vector<models::ExternalTaskCard> cards;
  for (const NotionDatabase& database : databases) {
    const std::string path = "/databases/" + encodePathSegment(database.id) + "/query";
    cursor.reset();
    do {
      nlohmann::json query = nlohmann::json::object();
      if (cursor) query["start_cursor"] = *cursor;
      HttpResponse answer = co_await _send("POST", path, std::move(query), token);
      const nlohmann::json page = co_await _connection.readJson(std::move(answer), false);
      for (const nlohmann::json& result : page.at("results"))
        cards.push_back(cardFromNotionJson(result, database.title));
      cursor = nextCursor(page);
    } while (cursor);
  }
  co_return cards;
}

}  // namespace tovra

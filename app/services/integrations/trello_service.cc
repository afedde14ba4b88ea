#include "app/services/integrations/trello_service.h"

#include <utility>

#include "app/services/integrations/trello_card_parser.h"

namespace tovra {
namespace {

constexpr const char* kKeyKey = "trello_api_key";
constexpr const char* kTokenKey = "trello_token";

}  // namespace

TrelloService::TrelloService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                             std::string host, std::shared_ptr<HttpClient> http, IntegrationRevocations* revocations)
    : _host(std::move(host)),
      _connection(TokenImportKeys{.providerId = "trello",
                                  .displayName = "Trello",
                                  .keys = {{kKeyKey, true}, {kTokenKey, true}, {"trello_username", false}},
                                  .nameKey = "trello_username"},
                  preferences, std::move(credentials), std::move(http), revocations) {}

// The credential is in this URL: it goes only into the request, never into a message.
std::string TrelloService::_url(const std::string& path, QueryParameters query, const std::string& key,
                                const std::string& token) const {
  query.insert(query.begin(), {{"key", key}, {"token", token}});
  return appendQuery(_host + "/1" + path, query);
}

Task<bool> TrelloService::connect(std::string key, std::string token, std::optional<std::string>) {
  HttpRequest request{.url = _url("/members/me", {{"fields", "username"}}, key, token)};
  const HttpResponse me = co_await _connection.send(std::move(request));
  if (me.status != 200) co_return false;
  const nlohmann::json member = nlohmann::json::parse(me.body);
  co_await _connection.storeCredential(kKeyKey, key);
  co_await _connection.storeCredential(kTokenKey, token);
  _connection.storeName(jsonText(member, "username"));
  co_return true;
}

Task<std::vector<models::ExternalTaskCard>> TrelloService::fetchImportableCards() {
  const std::vector<std::string> credential = co_await _connection.requireCredentials();
  HttpRequest request{
      .url = _url("/members/me/cards",
                  {{"board", "true"}, {"list", "true"}, {"fields", "name,desc,due,shortUrl,closed"}},
                  credential.at(0), credential.at(1))};
  HttpResponse answer = co_await _connection.send(std::move(request));
  const nlohmann::json listed = co_await _connection.readJson(std::move(answer), true);
  std::vector<models::ExternalTaskCard> cards;
  for (const nlohmann::json& card : listed) {
    const auto closed = card.find("closed");
    if (closed != card.end() && closed->is_boolean() && closed->get<bool>()) continue;
    cards.push_back(cardFromTrelloJson(card));
  }
  co_return cards;
}

}  // namespace tovra

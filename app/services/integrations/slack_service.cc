#include "app/services/integrations/slack_service.h"

#include <map>
#include <set>
#include <utility>

#include "app/core/http/url.h"
#include "app/services/integrations/slack_card_parser.h"

namespace tovra {
namespace {

bool refusesCredential(const std::string& error) {
  static const std::set<std::string> kCodes = {"invalid_auth", "token_revoked", "not_authed"};
  return kCodes.contains(error);
}

}  // namespace

SlackService::SlackService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                           std::string host, std::shared_ptr<HttpClient> http, IntegrationRevocations* revocations)
    : _host(std::move(host)),
      _connection(TokenImportKeys{.providerId = "slack",
                                  .displayName = "Slack",
                                  .keys = {{"slack_token", true}, {"slack_name", false}},
                                  .nameKey = "slack_name"},
                  preferences, std::move(credentials), std::move(http), revocations) {}

Task<HttpResponse> SlackService::_send(std::string method, std::string pathAndQuery, std::string formBody,
                                       std::string token) {
  HttpRequest request{.method = std::move(method),
                      .url = _host + "/api/" + pathAndQuery,
                      .headers = {{"Authorization", "Bearer " + token}}};
  if (request.method == "POST") {
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = std::move(formBody);
  }
  co_return co_await _connection.send(std::move(request));
}

Task<bool> SlackService::connect(std::string, std::string token, std::optional<std::string>) {
  const HttpResponse answer = co_await _send("POST", "auth.test", "", token);
  if (answer.status != 200) co_return false;
  const nlohmann::json reply = nlohmann::json::parse(answer.body);
  if (reply.value("ok", false) != true) co_return false;
  co_await _connection.storeCredential("slack_token", token);
  _connection.storeName(jsonText(reply, "user"));
  co_return true;
}

Task<std::vector<models::ExternalTaskCard>> SlackService::fetchImportableCards() {
  const std::string token = (co_await _connection.requireCredentials()).at(0);

  // Names only decorate the cards: a refused or unreadable list leaves them out, nothing more.
  std::map<std::string, std::string> channelNames;
  const std::string channelsPath =
      "conversations.list?" + buildQuery({{"types", "public_channel,private_channel"}});
  const HttpResponse channels = co_await _send("GET", channelsPath, "", token);
  if (channels.status == 200) {
    const nlohmann::json reply = nlohmann::json::parse(channels.body, nullptr, false);
    if (reply.is_object() && reply.value("ok", false) == true && reply.contains("channels") &&
        reply.at("channels").is_array())
      for (const nlohmann::json& channel : reply.at("channels"))
        if (const std::optional<std::string> id = jsonText(channel, "id"))
          channelNames[*id] = jsonText(channel, "name").value_or("");
  }

  std::vector<models::ExternalTaskCard> cards;
  std::optional<std::string> cursor;
  do {
    const std::string form = cursor ? buildQuery({{"cursor", *cursor}}) : std::string();
    HttpResponse answer = co_await _send("POST", "stars.list", form, token);
    const nlohmann::json page = co_await _connection.readJson(std::move(answer), true);
    if (page.value("ok", false) != true) {
      const std::string error = jsonText(page, "error").value_or("");
      if (refusesCredential(error)) co_await _connection.revoke();
      throw TaskImportException(TaskImportErrorType::api, "Slack API error: " + error);
    }
    if (const auto items = page.find("items"); items != page.end() && items->is_array())
      for (const nlohmann::json& item : *items) {
        if (jsonText(item, "type") != "message") continue;
        const auto name = channelNames.find(jsonText(item, "channel").value_or(""));
        cards.push_back(cardFromSlackJson(item, name == channelNames.end() ? "" : name->second));
      }
    cursor.reset();
    if (const auto metadata = page.find("response_metadata"); metadata != page.end())
      if (std::optional<std::string> next = jsonText(*metadata, "next_cursor"); next && !next->empty())
        cursor = std::move(next);
  } while (cursor);
  co_return cards;
}

}  // namespace tovra

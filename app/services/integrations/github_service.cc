#include "app/services/integrations/github_service.h"

#include <utility>

#include "app/core/http/url.h"
#include "app/services/integrations/github_card_parser.h"

namespace tovra {

GithubService::GithubService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                             std::string host, std::shared_ptr<HttpClient> http, IntegrationRevocations* revocations)
    : _host(std::move(host)),
      _connection(TokenImportKeys{.providerId = "github",
                                  .displayName = "GitHub",
                                  .keys = {{"github_token", true}, {"github_username", false}},
                                  .nameKey = "github_username"},
                  preferences, std::move(credentials), std::move(http), revocations) {}

Task<HttpResponse> GithubService::_get(std::string pathAndQuery, std::string token) {
  HttpRequest request{.url = _host + pathAndQuery,
                      .headers = {{"Authorization", "Bearer " + token},
                                  {"Accept", "application/vnd.github+json"}}};
  // GitHub refuses requests without a User-Agent: the client's own session agent is always sent.
  co_return co_await _connection.send(std::move(request));
}

Task<bool> GithubService::connect(std::string, std::string token, std::optional<std::string>) {
  const HttpResponse me = co_await _get("/user", token);
  if (me.status != 200) co_return false;
  const nlohmann::json user = nlohmann::json::parse(me.body);
  co_await _connection.storeCredential("github_token", token);
  _connection.storeName(jsonText(user, "login"));
  co_return true;
}

Task<std::vector<models::ExternalTaskCard>> GithubService::fetchImportableCards() {
  const std::string token = (co_await _connection.requireCredentials()).at(0);
  const std::string path = "/issues?" + buildQuery({{"filter", "assigned"}, {"state", "open"}});
  HttpResponse answer = co_await _get(path, token);
  const nlohmann::json issues = co_await _connection.readJson(std::move(answer), true);
  std::vector<models::ExternalTaskCard> cards;
  for (const nlohmann::json& issue : issues) {
    const auto pullRequest = issue.find("pull_request");
    if (pullRequest != issue.end() && !pullRequest->is_null()) continue;
    cards.push_back(cardFromGithubJson(issue));
  }
  co_return cards;
}

}  // namespace tovra

#include "app/services/integrations/jira_service.h"

#include <utility>

#include <glib.h>

#include "app/core/http/url.h"
#include "app/services/integrations/jira_card_parser.h"

namespace tovra {
namespace {

constexpr const char* kSiteKey = "jira_site_url";
constexpr const char* kEmailKey = "jira_email";

std::string basicCredential(const std::string& email, const std::string& token) {
  const std::string pair = email + ":" + token;
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(pair.data()), pair.size());
  std::string out = std::string("Basic ") + encoded;
  g_free(encoded);
  return out;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The host of "http://host[:port]/…", brackets of an IPv6 literal kept.
std::string hostOf(const std::string& afterScheme) {
  const std::string authority = afterScheme.substr(0, afterScheme.find_first_of("/?#"));
  if (authority.find('@') != std::string::npos) return "";  // user info: not a plain loopback address
  if (startsWith(authority, "[")) return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

}  // namespace

JiraService::JiraService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                         std::shared_ptr<HttpClient> http, IntegrationRevocations* revocations)
    : _connection(TokenImportKeys{.providerId = "jira",
                                  .displayName = "Jira",
                                  .keys = {{kSiteKey, false}, {kEmailKey, false}, {"jira_token", true},
                                           {"jira_name", false}},
                                  .nameKey = "jira_name"},
                  preferences, std::move(credentials), std::move(http), revocations) {}

std::optional<std::string> JiraService::siteForCredential(const std::string& entered) {
  std::string site = entered;
  if (!site.empty() && site.back() == '/') site.pop_back();
  if (site.empty()) return std::nullopt;
  if (startsWith(site, "https://") && site.size() > 8) return site;
  if (startsWith(site, "http://")) {
    const std::string host = hostOf(site.substr(7));
    if (host == "127.0.0.1" || host == "localhost" || host == "[::1]") return site;
  }
  return std::nullopt;  // the credential would travel in clear text
}

Task<HttpResponse> JiraService::_get(std::string url, std::string email, std::string token) {
  HttpRequest request{.url = std::move(url),
                      .headers = {{"Authorization", basicCredential(email, token)}, {"Accept", "application/json"}}};
  co_return co_await _connection.send(std::move(request));
}

Task<bool> JiraService::connect(std::string key, std::string token, std::optional<std::string> siteUrl) {
  const std::optional<std::string> site = siteForCredential(siteUrl.value_or(""));
  if (!site) co_return false;
  const HttpResponse me = co_await _get(*site + "/rest/api/3/myself", key, token);
  if (me.status != 200) co_return false;
  const nlohmann::json user = nlohmann::json::parse(me.body);
  _connection.storePreference(kSiteKey, *site);
  _connection.storePreference(kEmailKey, key);
  co_await _connection.storeCredential("jira_token", token);
  _connection.storeName(jsonText(user, "displayName"));
  co_return true;
}

Task<std::vector<models::ExternalTaskCard>> JiraService::fetchImportableCards() {
  const std::string token = (co_await _connection.requireCredentials()).at(0);
  const std::optional<std::string> storedSite = _connection.preference(kSiteKey);
  const std::optional<std::string> email = _connection.preference(kEmailKey);
  if (!storedSite || !email)
    throw TaskImportException(TaskImportErrorType::unauthorized, "Jira is not connected");
  // A site stored before the check existed is held to it as well.
  const std::optional<std::string> site = siteForCredential(*storedSite);
  if (!site) throw TaskImportException(TaskImportErrorType::unauthorized, "Jira is not connected");

  std::vector<models::ExternalTaskCard> cards;
  std::int64_t offset = 0;
  while (true) {
    const std::string url = appendQuery(*site + "/rest/api/3/search",
                                        {{"jql", "assignee=currentUser() AND resolution=Unresolved"},
                                         {"startAt", std::to_string(offset)},
                                         {"fields", "summary,description,duedate,project"}});
    HttpResponse answer = co_await _get(url, *email, token);
    const nlohmann::json page = co_await _connection.readJson(std::move(answer), true);
    const nlohmann::json& issues = page.at("issues");
    for (const nlohmann::json& issue : issues) cards.push_back(cardFromJiraJson(issue));
    offset += static_cast<std::int64_t>(issues.size());
    if (issues.empty() || offset >= page.at("total").get<std::int64_t>()) break;
  }
  co_return cards;
}

}  // namespace tovra

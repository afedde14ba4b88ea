#include "app/services/backup/one_drive_backup_service.h"

#include <utility>

#include "app/config/app_config.h"
#include "app/core/http/follow_redirects.h"
#include "app/core/http/url.h"
#include "app/services/backup/backup_exception.h"

namespace tovra {
namespace {

std::optional<std::string> stringMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

BackupEntry entryOf(const nlohmann::json& item) {
  const auto created = item.find("createdDateTime");
  const nlohmann::json& time = created != item.end() ? *created : item.at("lastModifiedDateTime");
  return BackupEntry{item.at("id").get<std::string>(), item.at("name").get<std::string>(), parseServiceTime(time)};
}

}  // namespace

std::string OneDriveBackupService::configuredGraphUrl() { return AppConfig::instance().microsoftGraphUrl; }

OneDriveBackupService::OneDriveBackupService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                                             std::string graphUrl, std::shared_ptr<HttpClient> http)
    : OnlineBackupDestination({kProviderId, "OneDrive", kTokenKey, kAccountNameKey}, preferences, std::move(credentials),
                              std::move(http)),
      _graphUrl(std::move(graphUrl)) {}

HttpRequest OneDriveBackupService::accountRequest() const {
  HttpRequest request;
  request.url = _graphUrl + "/v1.0/me";
  return request;
}

std::optional<std::string> OneDriveBackupService::accountNameFrom(const nlohmann::json& answer) const {
  if (auto name = stringMember(answer, "displayName")) return name;
  return stringMember(answer, "userPrincipalName");
}

Task<std::vector<BackupEntry>> OneDriveBackupService::listBackups() {
  HttpRequest request;
  request.url = _graphUrl + "/v1.0/me/drive/special/approot/children";
  HttpResponse response = co_await authorizedSend(std::move(request));
  if (response.status == 404) co_return std::vector<BackupEntry>{};
  co_await checkStatus(response.status);

  std::vector<BackupEntry> entries;
  std::string previousLink;
  while (true) {
    const nlohmann::json page = nlohmann::json::parse(response.body);
    for (const auto& item : page.at("value"))
      if (item.contains("file")) entries.push_back(entryOf(item));
    const std::string next = stringMember(page, "@odata.nextLink").value_or("");
    if (next.empty() || next == previousLink) break;
    // The link is the service's word; the token goes nowhere but the Graph API itself.
    if (!sameOrigin(next, _graphUrl))
      throw BackupException(BackupErrorType::api, "OneDrive listing continued outside the Graph API");
    previousLink = next;
    HttpRequest more;
    more.url = next;
    response = co_await authorizedSend(std::move(more));
    co_await checkStatus(response.status);
  }
  sortNewestFirst(entries);
  co_return entries;
}

Task<BackupEntry> OneDriveBackupService::uploadBackup(std::string bytes, std::string fileName) {
  HttpRequest request;
  request.method = "PUT";
  request.url = _graphUrl + "/v1.0/me/drive/special/approot:/" + encodeUriComponent(fileName) + ":/content";
  request.headers = {{"Content-Type", "application/octet-stream"}};
  request.body = std::move(bytes);
  HttpResponse response = co_await authorizedSend(std::move(request));
  co_await checkStatus(response.status, 201);
  co_return entryOf(nlohmann::json::parse(response.body));
}

Task<std::string> OneDriveBackupService::downloadBackup(BackupEntry entry) {
  HttpRequest request;
  request.url = _graphUrl + "/v1.0/me/drive/items/" + encodeUriComponent(entry.id) + "/content";
  HttpResponse response = co_await authorizedSend(std::move(request));
  co_await checkStatus(response.status);
  co_return std::move(response.body);
}

}  // namespace tovra

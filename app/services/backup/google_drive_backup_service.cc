#include "app/services/backup/google_drive_backup_service.h"

#include <utility>

#include "app/config/app_config.h"
#include "app/core/http/url.h"

namespace tovra {
namespace {

// nextPageToken is asked for too: without it in the fields the answer never says there is more.
constexpr const char* kListQuery = "spaces=appDataFolder&fields=nextPageToken,files(id,name,createdTime,size)";

BackupEntry entryOf(const nlohmann::json& file) {
  return BackupEntry{file.at("id").get<std::string>(), file.at("name").get<std::string>(),
                     parseServiceTime(file.at("createdTime"))};
}

std::optional<std::string> stringMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::string GoogleDriveBackupService::configuredApiUrl() { return AppConfig::instance().googleDriveApiUrl; }

GoogleDriveBackupService::GoogleDriveBackupService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                                                   std::string apiUrl, std::shared_ptr<HttpClient> http)
    : OnlineBackupDestination({kProviderId, "Google Drive", kTokenKey, kAccountNameKey}, preferences, std::move(credentials),
                              std::move(http)),
      _apiUrl(std::move(apiUrl)) {}

std::string GoogleDriveBackupService::multipartBody(const std::string& fileName, const std::string& bytes) {
  const nlohmann::ordered_json metadata = {{"name", fileName}, {"parents", nlohmann::ordered_json::array({"appDataFolder"})}};
  const std::string boundary = kBoundary;
  std::string body;
  body.reserve(bytes.size() + 256);
  body += "--" + boundary + "\r\n";
  body += "Content-Type: application/json; charset=UTF-8\r\n\r\n";
  body += metadata.dump();
  body += "\r\n--" + boundary + "\r\n";
  body += "Content-Type: application/octet-stream\r\n\r\n";
  body += bytes;
  body += "\r\n--" + boundary + "--";
  return body;
}

HttpRequest GoogleDriveBackupService::accountRequest() const {
  HttpRequest request;
  request.url = _apiUrl + "/drive/v3/about?fields=user";
  return request;
}

std::optional<std::string> GoogleDriveBackupService::accountNameFrom(const nlohmann::json& answer) const {
  const auto user = answer.find("user");
  if (user == answer.end() || !user->is_object()) return std::nullopt;
  if (auto name = stringMember(*user, "displayName")) return name;
  return stringMember(*user, "emailAddress");
}

Task<std::vector<BackupEntry>> GoogleDriveBackupService::listBackups() {
  std::vector<BackupEntry> entries;
  std::string pageToken;
  while (true) {
    HttpRequest request;
    request.url = _apiUrl + "/drive/v3/files?" + kListQuery;
    if (!pageToken.empty()) request.url += "&pageToken=" + encodeUriComponent(pageToken);
    HttpResponse response = co_await authorizedSend(std::move(request));
    co_await checkStatus(response.status);
    const nlohmann::json page = nlohmann::json::parse(response.body);
    for (const auto& file : page.at("files")) entries.push_back(entryOf(file));
    const std::string next = stringMember(page, "nextPageToken").value_or("");
    // A service that repeats its token would page forever.
    if (next.empty() || next == pageToken) break;
    pageToken = next;
  }
  sortNewestFirst(entries);
  co_return entries;
}

Task<BackupEntry> GoogleDriveBackupService::uploadBackup(std::string bytes, std::string fileName) {
  HttpRequest request;
  request.method = "POST";
  request.url = _apiUrl + "/upload/drive/v3/files?uploadType=multipart&fields=id,name,createdTime,size";
  request.headers = {{"Content-Type", std::string("multipart/related; boundary=") + kBoundary}};
  request.body = multipartBody(fileName, bytes);
  HttpResponse response = co_await authorizedSend(std::move(request));
  co_await checkStatus(response.status);
  co_return entryOf(nlohmann::json::parse(response.body));
}

Task<std::string> GoogleDriveBackupService::downloadBackup(BackupEntry entry) {
  HttpRequest request;
  request.url = _apiUrl + "/drive/v3/files/" + encodeUriComponent(entry.id) + "?alt=media";
  HttpResponse response = co_await authorizedSend(std::move(request));
  co_await checkStatus(response.status);
  co_return std::move(response.body);
}

}  // namespace tovra

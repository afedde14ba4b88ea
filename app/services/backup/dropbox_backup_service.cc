#include "app/services/backup/dropbox_backup_service.h"

#include <utility>

#include "app/config/app_config.h"

namespace tovra {
namespace {

using OrderedJson = nlohmann::ordered_json;

BackupEntry entryOf(const nlohmann::json& file) {
  return BackupEntry{file.at("path_lower").get<std::string>(), file.at("name").get<std::string>(),
                     parseServiceTime(file.at("server_modified"))};
}

// Header values must be ASCII: anything else in the argument is written as a \u escape.
std::string apiArg(const OrderedJson& argument) { return argument.dump(-1, ' ', true); }

HttpRequest jsonPost(std::string url, std::string body) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = {{"Content-Type", "application/json"}};
  request.body = std::move(body);
  return request;
}

}  // namespace

DropboxBackupService::Endpoints DropboxBackupService::configuredEndpoints() {
  const AppConfig& config = AppConfig::instance();
  return Endpoints{config.dropboxApiUrl, config.dropboxContentUrl};
}

DropboxBackupService::DropboxBackupService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                                           Endpoints endpoints, std::shared_ptr<HttpClient> http)
    : OnlineBackupDestination({kProviderId, "Dropbox", kTokenKey, kAccountNameKey}, preferences, std::move(credentials),
                              std::move(http)),
      _endpoints(std::move(endpoints)) {}

HttpRequest DropboxBackupService::accountRequest() const {
  return jsonPost(_endpoints.api + "/2/users/get_current_account", "null");
}

std::optional<std::string> DropboxBackupService::accountNameFrom(const nlohmann::json& answer) const {
  const auto name = answer.find("name");
  if (name == answer.end() || !name->is_object()) return std::nullopt;
  const auto display = name->find("display_name");
  if (display == name->end() || !display->is_string()) return std::nullopt;
  return display->get<std::string>();
}

Task<std::vector<BackupEntry>> DropboxBackupService::listBackups() {
  const OrderedJson folder = {{"path", kFolder}};
  HttpRequest request = jsonPost(_endpoints.api + "/2/files/list_folder", folder.dump());
  HttpResponse response = co_await authorizedSend(std::move(request));
  if (response.status == 409) co_return std::vector<BackupEntry>{};
  co_await checkStatus(response.status);

  std::vector<BackupEntry> entries;
  std::string previousCursor;
  while (true) {
    const nlohmann::json page = nlohmann::json::parse(response.body);
    for (const auto& item : page.at("entries"))
      if (item.value(".tag", "") == "file") entries.push_back(entryOf(item));
    const std::string cursor = page.value("cursor", "");
    // A service that repeats its cursor would page forever.
    if (!page.value("has_more", false) || cursor.empty() || cursor == previousCursor) break;
    previousCursor = cursor;
    const OrderedJson next = {{"cursor", cursor}};
    HttpRequest more = jsonPost(_endpoints.api + "/2/files/list_folder/continue", next.dump());
    response = co_await authorizedSend(std::move(more));
    co_await checkStatus(response.status);
  }
  sortNewestFirst(entries);
  co_return entries;
}

Task<BackupEntry> DropboxBackupService::uploadBackup(std::string bytes, std::string fileName) {
  const OrderedJson argument = {{"path", std::string(kFolder) + "/" + fileName}, {"mode", "overwrite"}, {"mute", true}};
  HttpRequest request;
  request.method = "POST";
  request.url = _endpoints.content + "/2/files/upload";
  request.headers = {{"Content-Type", "application/octet-stream"}, {"Dropbox-API-Arg", apiArg(argument)}};
  request.body = std::move(bytes);
  HttpResponse response = co_await authorizedSend(std::move(request));
  co_await checkStatus(response.status);
  co_return entryOf(nlohmann::json::parse(response.body));
}

Task<std::string> DropboxBackupService::downloadBackup(BackupEntry entry) {
  const OrderedJson argument = {{"path", entry.id}};
  HttpRequest request;
  request.method = "POST";
  request.url = _endpoints.content + "/2/files/download";
  request.headers = {{"Dropbox-API-Arg", apiArg(argument)}};
  HttpResponse response = co_await authorizedSend(std::move(request));
  co_await checkStatus(response.status);
  co_return std::move(response.body);
}

}  // namespace tovra

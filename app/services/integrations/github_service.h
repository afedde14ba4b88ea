// GithubService: the open GitHub issues assigned to the user (first page) as task cards; pull requests left out.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/integrations/task_import_integration.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

class GithubService final : public TaskImportIntegration {
 public:
  static constexpr const char* kDefaultHost = "https://api.github.com";
  // `http` null: a client of its own. `revocations` may be null.
  GithubService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
             std::string host = kDefaultHost, std::shared_ptr<HttpClient> http = nullptr, IntegrationRevocations* revocations = nullptr);

  Task<bool> connect(std::string key, std::string token, std::optional<std::string> siteUrl) override;
  Task<bool> isConnected() override { return _connection.isConnected(); }
  Task<void> disconnect() override { return _connection.disconnect(); }
  std::optional<std::string> connectedAccountName() const override { return _connection.accountName(); }
  Task<std::vector<models::ExternalTaskCard>> fetchImportableCards() override;

 private:
  Task<HttpResponse> _get(std::string pathAndQuery, std::string token);

  std::string _host;
  TokenImportConnection _connection;
};

}  // namespace tovra

// SlackService: the user's starred Slack messages as task cards, with their channel names.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/integrations/task_import_integration.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

class SlackService final : public TaskImportIntegration {
 public:
  static constexpr const char* kDefaultHost = "https://slack.com";

  // `http` null: a client of its own. `revocations` may be null.
  SlackService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials, std::string host = kDefaultHost,
            std::shared_ptr<HttpClient> http = nullptr, IntegrationRevocations* revocations = nullptr);

  Task<bool> connect(std::string key, std::string token, std::optional<std::string> siteUrl) override;
  Task<bool> isConnected() override { return _connection.isConnected(); }
  Task<void> disconnect() override { return _connection.disconnect(); }
  std::optional<std::string> connectedAccountName() const override { return _connection.accountName(); }
  Task<std::vector<models::ExternalTaskCard>> fetchImportableCards() override;

 private:
  Task<HttpResponse> _send(std::string method, std::string pathAndQuery, std::string formBody, std::string token);

  std::string _host;
  TokenImportConnection _connection;
};

}  // namespace tovra

// JiraService: the user's unresolved Jira issues of the connected site, every search page, as task cards. The site must be https (plain http only on the loopback host) before a credential is sent to it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/integrations/task_import_integration.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

class JiraService final : public TaskImportIntegration {
 public:
  // `http` null: a client of its own. `revocations` may be null.
  JiraService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
             std::shared_ptr<HttpClient> http = nullptr, IntegrationRevocations* revocations = nullptr);

  Task<bool> connect(std::string key, std::string token, std::optional<std::string> siteUrl) override;
  Task<bool> isConnected() override { return _connection.isConnected(); }
  Task<void> disconnect() override { return _connection.disconnect(); }
  std::optional<std::string> connectedAccountName() const override { return _connection.accountName(); }
  Task<std::vector<models::ExternalTaskCard>> fetchImportableCards() override;

  // The entered site without one trailing "/"; none when it is empty or not a safe place for a
  // credential (https, or http to a loopback host).
  static std::optional<std::string> siteForCredential(const std::string& entered);

 private:
  Task<HttpResponse> _get(std::string url, std::string email, std::string token);
  TokenImportConnection _connection;
};

}  // namespace tovra

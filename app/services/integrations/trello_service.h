// TrelloService: the user's open Trello cards with their board and list as task cards. The key and token travel in the query, so no URL of it may reach a log line or an error text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/http/url.h"
#include "app/services/integrations/task_import_integration.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

class TrelloService final : public TaskImportIntegration {
 public:
  static constexpr const char* kDefaultHost = "https://api.trello.com";
  // `http` null: a client of its own. `revocations` may be null.
  TrelloService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                std::string host = kDefaultHost, std::shared_ptr<HttpClient> http = nullptr, IntegrationRevocations* revocations = nullptr);

  Task<bool> connect(std::string key, std::string token, std::optional<std::string> siteUrl) override;
  Task<bool> isConnected() override { return _connection.isConnected(); }
  Task<void> disconnect() override { return _connection.disconnect(); }
  std::optional<std::string> connectedAccountName() const override { return _connection.accountName(); }
  Task<std::vector<models::ExternalTaskCard>> fetchImportableCards() override;

 private:
  std::string _url(const std::string& path, QueryParameters query, const std::string& key,
                   const std::string& token) const;

  std::string _host;
  TokenImportConnection _connection;
};

}  // namespace tovra

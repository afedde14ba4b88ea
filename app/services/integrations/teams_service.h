// TeamsService: the Teams chats of one Microsoft account as task cards, signed in with a pasted code
// (buildAuthorizeUrl, then connectWithAuthorizationCode). connect() alone never connects.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/integrations/microsoft_graph_connection.h"
#include "app/services/integrations/task_import_integration.h"

namespace tovra {

class TeamsService final : public TaskImportIntegration {
 public:
  static constexpr const char* kProviderId = "teams";
  static constexpr const char* kScope = "offline_access Chat.Read";
  static constexpr const char* kNameKey = "teams_name";

  // `revocations` may be null.
  TeamsService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials, std::string clientId,
               MicrosoftHosts hosts = {}, std::shared_ptr<HttpClient> http = nullptr,
               IntegrationRevocations* revocations = nullptr);

  std::string buildAuthorizeUrl() { return _graph.buildAuthorizeUrl(); }
  // True once the tokens are stored; the display name is looked up after and kept when found.
  Task<bool> connectWithAuthorizationCode(std::string code);

  Task<bool> connect(std::string key, std::string token, std::optional<std::string> siteUrl) override;
  Task<bool> isConnected() override { return _graph.isConnected(); }
  Task<void> disconnect() override { return _graph.disconnect(); }
  std::optional<std::string> connectedAccountName() const override;
  // Every chat, one card each. Throws TaskImportException.
  Task<std::vector<models::ExternalTaskCard>> fetchImportableCards() override;

 private:
  PreferencesStore& _preferences;
  MicrosoftGraphConnection _graph;
};

}  // namespace tovra

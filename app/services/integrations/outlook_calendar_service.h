// OutlookCalendarService: the Outlook calendar of one Microsoft account, signed in with a pasted code
// (buildAuthorizeUrl, then connectWithAuthorizationCode). connect() alone never connects.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/integrations/calendar_integration.h"
#include "app/services/integrations/microsoft_graph_connection.h"

namespace tovra {

class OutlookCalendarService final : public CalendarIntegration {
 public:
  static constexpr const char* kProviderId = "outlook_calendar";
  static constexpr const char* kScope = "offline_access Calendars.ReadWrite";
  static constexpr const char* kEmailKey = "outlook_email";

  // `revocations` may be null.
  OutlookCalendarService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                         std::string clientId, MicrosoftHosts hosts = {}, std::shared_ptr<HttpClient> http = nullptr,
                         IntegrationRevocations* revocations = nullptr);

  std::string buildAuthorizeUrl() { return _graph.buildAuthorizeUrl(); }
  // The account's token upkeep, for the event writes of the two-way sync.
  MicrosoftGraphConnection& graph() { return _graph; }
  // True once the tokens are stored; the address is looked up after and kept when found.
  Task<bool> connectWithAuthorizationCode(std::string code);

  Task<bool> connect() override;
  Task<bool> isConnected() override { return _graph.isConnected(); }
  Task<void> disconnect() override { return _graph.disconnect(); }
  std::optional<std::string> connectedAccountEmail() const override;
  Task<std::vector<models::ExternalCalendarEvent>> fetchEventsForDay(DateTime date) override;

 private:
  PreferencesStore& _preferences;
  MicrosoftGraphConnection _graph;
};

}  // namespace tovra

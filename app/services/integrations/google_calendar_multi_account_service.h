// GoogleCalendarMultiAccountService: the Google accounts connected to the calendar and each one's events
// of a local day from the calendars selected in that account. A day's answer is kept for 300 s per
// account. A refused refresh grant forgets the account and is published as a revocation; any other
// failure keeps it. UI thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/external_calendar_event.h"
#include "app/models/integration_account.h"
#include "app/services/integrations/google_account_connection.h"
#include "app/services/integrations/google_oauth_loopback.h"
#include "app/services/integrations/authorized_json_read.h"

namespace tovra {

class GoogleAccountStore;
class HttpClient;
class IntegrationRevocations;

class GoogleCalendarMultiAccountService {
 public:
  static constexpr const char* kProviderId = "google_calendar";
  static constexpr std::chrono::seconds kCacheAge{300};

  struct Hosts {
    std::string apis = "https://www.googleapis.com";  // calendar API, user info, scope names
  };

  // `revocations` may be null.
  GoogleCalendarMultiAccountService(GoogleAccountStore& store, GoogleOAuthClient client, Hosts hosts,
                                    std::shared_ptr<HttpClient> http = nullptr,
                                    IntegrationRevocations* revocations = nullptr);

  std::vector<IntegrationAccount> listAccounts() const;
  // The browser sign-in; its result is the stored account, or none (no tokens, or no e-mail given).
  Task<GoogleAccountConnectionAttempt> beginConnectAccount();
  // Revokes the refresh token where there is one (failures ignored), forgets the account and its days.
  Task<void> disconnectAccount(std::string accountId);
  void setPrimaryDualSyncAccount(const std::string& accountId);
  void clearPrimaryDualSyncAccount();

  // Throws CalendarIntegrationException.
  Task<std::vector<models::ExternalCalendarEvent>> fetchEventsForDay(std::string accountId, DateTime date);

  // The stored token while it has not expired, else a refreshed one; none without token or expiry.
  Task<StoredAccessToken> validAccessToken(std::string accountId);
  // Asks Google for a new access token and stores it when granted. Removes nothing. A call while one
  // for the same account runs joins it.
  Task<TokenRefreshOutcome> refreshAccessToken(std::string accountId);

 private:
  struct CalendarRef {
    std::string id;
    std::optional<std::string> backgroundColor;
  };
  struct CachedDay {
    std::vector<models::ExternalCalendarEvent> events;
    DateTime fetchedAt;
  };

  Task<std::vector<CalendarRef>> _fetchSelectedCalendars(std::string accountId);
  Task<std::vector<models::ExternalCalendarEvent>> _fetchCalendarEvents(std::string accountId, CalendarRef calendar,
                                                                       DateTime dayStart);
  Task<nlohmann::json> _getJson(std::string accountId, std::string url);
  Task<void> _forget(std::string accountId);

  GoogleAccountStore& _store;
  std::string _oauthHost;
  Hosts _hosts;
  std::shared_ptr<HttpClient> _http;
  GoogleOAuthLoopback _loopback;
  IntegrationRevocations* _revocations;
  // One refresh per account at a time: Google may rotate refresh tokens, so one sent twice can be refused.
  SingleFlightGroup<TokenRefreshOutcome> _refreshes;
  std::map<std::string, std::map<DateTime, CachedDay>> _days;
};

}  // namespace tovra

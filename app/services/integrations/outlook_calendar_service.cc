#include "app/services/integrations/outlook_calendar_service.h"

#include "app/core/async/capture_failure.h"
#include "app/core/http/url.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/calendar_day_window.h"
#include "app/services/integrations/calendar_integration_exception.h"
#include "app/services/integrations/graph_pages.h"
#include "app/services/integrations/outlook_calendar_event_parser.h"

namespace tovra {
namespace {

using ErrorType = CalendarIntegrationErrorType;

CalendarIntegrationException calendarFailure(const AuthorizedReadError& error) {
  switch (error.kind()) {
    case AuthorizedReadError::Kind::notConnected: return {ErrorType::unauthorized, "Outlook Calendar is not connected"};
    case AuthorizedReadError::Kind::revoked:
      return {ErrorType::unauthorized, "Outlook Calendar authorization was revoked"};
    case AuthorizedReadError::Kind::api:
      return {ErrorType::api, "Microsoft Graph error " + std::to_string(error.status())};
    case AuthorizedReadError::Kind::offline: break;
  }
  return {ErrorType::offline, error.what()};
}

}  // namespace

OutlookCalendarService::OutlookCalendarService(PreferencesStore& preferences,
                                               std::shared_ptr<CredentialStore> credentials, std::string clientId,
                                               MicrosoftHosts hosts, std::shared_ptr<HttpClient> http,
                                               IntegrationRevocations* revocations)
    : _preferences(preferences),
      _graph(MicrosoftGraphIntegration{kProviderId, kScope, "outlook_access_token", "outlook_refresh_token",
                                       "outlook_expires_at", kEmailKey},
             std::move(clientId), std::move(hosts), preferences, std::move(credentials), std::move(http),
             revocations) {}

Task<bool> OutlookCalendarService::connect() { co_return false; }

std::optional<std::string> OutlookCalendarService::connectedAccountEmail() const {
  return _preferences.getString(kEmailKey);
}

Task<bool> OutlookCalendarService::connectWithAuthorizationCode(std::string code) {
  if (!co_await _graph.exchangeCode(std::move(code))) co_return false;
  const std::optional<nlohmann::json> me = co_await _graph.fetchMe();
  if (me) {
    std::optional<std::string> email;
    if (const auto mail = me->find("mail"); mail != me->end() && mail->is_string()) email = mail->get<std::string>();
    else if (const auto upn = me->find("userPrincipalName"); upn != me->end() && upn->is_string())
      email = upn->get<std::string>();
    if (email) _preferences.setString(kEmailKey, *email);
  }
  co_return true;
}

Task<std::vector<models::ExternalCalendarEvent>> OutlookCalendarService::fetchEventsForDay(DateTime date) {
  const DateTime dayStart = calendarDayStart(date);
  std::optional<std::string> url =
      appendQuery(_graph.graphHost() + "/v1.0/me/calendarView",
                  {{"startDateTime", utcQueryTime(dayStart)},
                   {"endDateTime", utcQueryTime(calendarDayEnd(dayStart))},
                   {"$orderby", "start/dateTime"},
                   {"$top", "50"}});
  const HttpHeaders preferUtc = {{"Prefer", "outlook.timezone=\"UTC\""}};
  std::vector<models::ExternalCalendarEvent> events;
  while (url) {
    Captured<nlohmann::json> page = co_await captureFailure(_graph.getJson(*url, preferUtc));
    if (page.failure && failureIs<AuthorizedReadError>(page.failure)) {
      try {
        std::rethrow_exception(page.failure);
      } catch (const AuthorizedReadError& error) {
        throw calendarFailure(error);
      }
    }
    if (page.failure) std::rethrow_exception(page.failure);
    if (const auto value = page.value->find("value"); value != page.value->end() && value->is_array()) {
      for (const nlohmann::json& item : *value) {
        models::ExternalCalendarEvent event = eventFromOutlookJson(item);
        if (overlapsDayWindow(event, dayStart)) events.push_back(std::move(event));
      }
    }
    url = graphNextLink(*page.value, _graph.graphHost());
  }
  sortByStart(events);
  co_return events;
}

}  // namespace tovra

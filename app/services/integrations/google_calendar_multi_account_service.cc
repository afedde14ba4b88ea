#include "app/services/integrations/google_calendar_multi_account_service.h"

#include <nlohmann/json.hpp>

#include "app/core/async/capture_failure.h"
#include "app/core/async/scheduler.h"
#include "app/core/http/http_client.h"
#include "app/core/http/path_segment.h"
#include "app/core/http/url.h"
#include "app/services/integrations/authorized_json_read.h"
#include "app/services/integrations/calendar_day_window.h"
#include "app/services/integrations/calendar_integration_exception.h"
#include "app/services/integrations/google_account_store.h"
#include "app/services/integrations/google_account_tokens.h"
#include "app/services/integrations/google_calendar_event_parser.h"
#include "app/services/integrations/integration_revocations.h"

namespace tovra {
namespace {

using ErrorType = CalendarIntegrationErrorType;

CalendarIntegrationException calendarFailure(const AuthorizedReadError& error) {
  switch (error.kind()) {
    case AuthorizedReadError::Kind::notConnected:
      return {ErrorType::unauthorized, "Google Calendar account is not connected"};
    case AuthorizedReadError::Kind::revoked:
      return {ErrorType::unauthorized, "Google Calendar authorization was revoked"};
    case AuthorizedReadError::Kind::api:
      return {ErrorType::api, "Google Calendar API error " + std::to_string(error.status())};
    case AuthorizedReadError::Kind::offline: break;
  }
  return {ErrorType::offline, error.what()};
}

std::optional<std::string> nextPageToken(const nlohmann::json& answer) {
  const auto token = answer.find("nextPageToken");
  if (token == answer.end() || !token->is_string()) return std::nullopt;
  return token->get<std::string>();
}

const nlohmann::json& itemsOf(const nlohmann::json& answer, const char* key) {
  static const nlohmann::json empty = nlohmann::json::array();
  const auto items = answer.find(key);
  return items != answer.end() && items->is_array() ? *items : empty;
}

}  // namespace

GoogleCalendarMultiAccountService::GoogleCalendarMultiAccountService(GoogleAccountStore& store,
                                                                     GoogleOAuthClient client, Hosts hosts,
                                                                     std::shared_ptr<HttpClient> http,
                                                                     IntegrationRevocations* revocations)
    : _store(store),
      _oauthHost(client.oauthHost),
      _hosts(std::move(hosts)),
      _http(http ? std::move(http) : std::make_shared<HttpClient>()),
      _loopback(std::move(client), _http),
      _revocations(revocations) {}

std::vector<IntegrationAccount> GoogleCalendarMultiAccountService::listAccounts() const {
  return _store.listAccounts();
}

Task<GoogleAccountConnectionAttempt> GoogleCalendarMultiAccountService::beginConnectAccount() {
  AddGoogleAccount add = addGoogleAccountTo(&_store);
  co_return co_await beginGoogleAccountConnection(_loopback, _http, _hosts.apis, "calendar.events", std::move(add));
}

Task<void> GoogleCalendarMultiAccountService::disconnectAccount(std::string accountId) {
  co_await revokeAndRemoveGoogleAccount(&_store, _http, _oauthHost, accountId);
  _days.erase(accountId);
}

void GoogleCalendarMultiAccountService::setPrimaryDualSyncAccount(const std::string& accountId) {
  _store.setPrimaryDualSyncAccount(accountId);
}

void GoogleCalendarMultiAccountService::clearPrimaryDualSyncAccount() { _store.clearPrimaryDualSyncAccount(); }

Task<StoredAccessToken> GoogleCalendarMultiAccountService::validAccessToken(std::string accountId) {
  std::optional<std::string> token = co_await _store.accessToken(accountId);
  const std::optional<DateTime> expiresAt = _store.tokenExpiresAt(accountId);
  if (!token || !expiresAt) co_return StoredAccessToken{};
  co_return StoredAccessToken{std::move(token), !(DateTime::now() < *expiresAt)};
}

Task<TokenRefreshOutcome> GoogleCalendarMultiAccountService::refreshAccessToken(std::string accountId) {
  auto refreshOnce = [this, accountId] { return refreshGoogleAccessToken(&_store, &_loopback, accountId); };
  return _refreshes.run(accountId, refreshOnce);
}

Task<void> GoogleCalendarMultiAccountService::_forget(std::string accountId) {
  co_await _store.removeAccount(accountId);
  _days.erase(accountId);
  if (_revocations) _revocations->publish({kProviderId, accountId});
}

Task<nlohmann::json> GoogleCalendarMultiAccountService::_getJson(std::string accountId, std::string url) {
  TokenUpkeep upkeep;
  upkeep.stored = [this, accountId] { return validAccessToken(accountId); };
  upkeep.refresh = [this, accountId] { return refreshAccessToken(accountId); };
  upkeep.forget = [this, accountId] { return _forget(accountId); };
  const HttpHeaders noHeaders;
  Captured<nlohmann::json> read = co_await captureFailure(readAuthorizedJson(_http, std::move(url), noHeaders, upkeep));
  if (read.failure && failureIs<AuthorizedReadError>(read.failure)) {
    try {
      std::rethrow_exception(read.failure);
    } catch (const AuthorizedReadError& error) {
      throw calendarFailure(error);
    }
  }
  if (read.failure) std::rethrow_exception(read.failure);
  co_return std::move(*read.value);
}

Task<std::vector<GoogleCalendarMultiAccountService::CalendarRef>>
GoogleCalendarMultiAccountService::_fetchSelectedCalendars(std::string accountId) {
  std::vector<CalendarRef> calendars;
  std::optional<std::string> pageToken;
  do {
    QueryParameters query;
    if (pageToken) query.push_back({"pageToken", *pageToken});
    std::string url = appendQuery(_hosts.apis + "/calendar/v3/users/me/calendarList", query);
    const nlohmann::json answer = co_await _getJson(accountId, std::move(url));
    for (const nlohmann::json& item : itemsOf(answer, "items")) {
      const auto selected = item.find("selected");
      if (selected == item.end() || !selected->is_boolean() || !selected->get<bool>()) continue;
      CalendarRef calendar;
      calendar.id = item.at("id").get<std::string>();
      if (const auto color = item.find("backgroundColor"); color != item.end() && color->is_string())
        calendar.backgroundColor = color->get<std::string>();
      calendars.push_back(std::move(calendar));
    }
    pageToken = nextPageToken(answer);
  } while (pageToken);
  co_return calendars;
}

Task<std::vector<models::ExternalCalendarEvent>> GoogleCalendarMultiAccountService::_fetchCalendarEvents(
    std::string accountId, CalendarRef calendar, DateTime dayStart) {
  std::vector<models::ExternalCalendarEvent> events;
  const std::string base = _hosts.apis + "/calendar/v3/calendars/" + encodePathSegment(calendar.id) + "/events";
  std::optional<std::string> pageToken;
  do {
    QueryParameters query = {{"timeMin", utcQueryTime(dayStart)},
                             {"timeMax", utcQueryTime(calendarDayEnd(dayStart))},
                             {"singleEvents", "true"},
                             {"orderBy", "startTime"},
                             {"maxResults", "250"}};
    if (pageToken) query.push_back({"pageToken", *pageToken});
    const nlohmann::json answer = co_await _getJson(accountId, appendQuery(base, query));
    for (const nlohmann::json& item : itemsOf(answer, "items")) {
      const auto status = item.find("status");
      if (status != item.end() && status->is_string() && status->get<std::string>() == "cancelled") continue;
      models::ExternalCalendarEvent event = eventFromGoogleJson(item, calendar.backgroundColor);
      if (overlapsDayWindow(event, dayStart)) events.push_back(std::move(event));
    }
    pageToken = nextPageToken(answer);
  } while (pageToken);
  co_return events;
}

Task<std::vector<models::ExternalCalendarEvent>> GoogleCalendarMultiAccountService::fetchEventsForDay(
    std::string accountId, DateTime date) {
  const DateTime dayStart = calendarDayStart(date);
  if (const auto account = _days.find(accountId); account != _days.end()) {
    if (const auto day = account->second.find(dayStart);
        day != account->second.end() && DateTime::now() - day->second.fetchedAt < kCacheAge)
      co_return day->second.events;
  }
  std::vector<models::ExternalCalendarEvent> events;
  const std::vector<CalendarRef> calendars = co_await _fetchSelectedCalendars(accountId);
  for (const CalendarRef& calendar : calendars) {
    std::vector<models::ExternalCalendarEvent> some = co_await _fetchCalendarEvents(accountId, calendar, dayStart);
    events.insert(events.end(), some.begin(), some.end());
  }
  sortByStart(events);
  _days[accountId][dayStart] = CachedDay{events, DateTime::now()};
  co_return events;
}

}  // namespace tovra

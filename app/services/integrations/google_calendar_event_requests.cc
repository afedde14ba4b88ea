#include "app/services/integrations/google_calendar_event_requests.h"

#include <utility>

#include "app/core/http/path_segment.h"
#include "app/core/http/url.h"
#include "app/services/integrations/google_calendar_multi_account_service.h"
#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/sync_times.h"

namespace tovra {
namespace {

nlohmann::ordered_json eventBody(DateTime start, DateTime end, const std::string& title) {
  nlohmann::ordered_json body;
  body["summary"] = title;
  body["start"] = {{"dateTime", sync_times::utcIsoText(start)}};
  body["end"] = {{"dateTime", sync_times::utcIsoText(end)}};
  return body;
}

}  // namespace

GoogleCalendarEventRequests::GoogleCalendarEventRequests(GoogleCalendarMultiAccountService& accounts,
                                                         std::string apiHost, std::shared_ptr<HttpClient> http)
    : _accounts(accounts),
      _apiHost(std::move(apiHost)),
      _http(http ? std::move(http) : std::make_shared<HttpClient>()) {}

Task<std::optional<std::string>> GoogleCalendarEventRequests::_refreshedToken(std::string accountId) {
  // A refresh without an answer is a value here: the request counts as failed, the account stays.
  const TokenRefreshOutcome outcome = co_await _accounts.refreshAccessToken(accountId);
  if (outcome.kind != TokenRefreshOutcome::Kind::token) co_return std::nullopt;
  co_return outcome.tokens->accessToken;
}

Task<std::optional<std::string>> GoogleCalendarEventRequests::_validToken(std::string accountId) {
  const StoredAccessToken stored = co_await _accounts.validAccessToken(accountId);
  if (!stored.token) co_return std::nullopt;
  if (!stored.expired) co_return stored.token;
  co_return co_await _refreshedToken(std::move(accountId));
}

Task<std::optional<HttpResponse>> GoogleCalendarEventRequests::_attempt(std::string method, std::string url,
                                                                        std::optional<nlohmann::ordered_json> body,
                                                                        std::string token) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.headers.push_back({"Authorization", "Bearer " + token});
  if (body) {
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = body->dump();
  }
  SyncResponse sent = co_await sendSyncRequest(_http, std::move(request));
  co_return std::move(sent.response);
}

Task<std::optional<HttpResponse>> GoogleCalendarEventRequests::send(std::string accountId, std::string method,
                                                                    std::string url,
                                                                    std::optional<nlohmann::ordered_json> body) {
  const std::optional<std::string> token = co_await _validToken(accountId);
  if (!token) co_return std::nullopt;
  std::optional<HttpResponse> response = co_await _attempt(method, url, body, *token);
  if (!response || response->status != 401) co_return response;
  const std::optional<std::string> fresh = co_await _refreshedToken(accountId);
  if (!fresh) co_return response;
  co_return co_await _attempt(method, url, body, *fresh);
}

std::string GoogleCalendarEventRequests::_eventsUrl() const {
  return _apiHost + "/calendar/v3/calendars/primary/events";
}

std::string GoogleCalendarEventRequests::_eventUrl(const std::string& eventId) const {
  return _eventsUrl() + "/" + encodePathSegment(eventId);
}

Task<std::optional<std::string>> GoogleCalendarEventRequests::createEvent(std::string accountId, DateTime start,
                                                                          DateTime end, std::string title,
                                                                          std::string taskId) {
  nlohmann::ordered_json body = eventBody(start, end, title);
  body["extendedProperties"] = {{"private", {{"tovraTaskId", taskId}}}};
  const std::optional<HttpResponse> response = co_await send(accountId, "POST", _eventsUrl(), std::move(body));
  if (!response || response->status != 200) co_return std::nullopt;
  const nlohmann::json answer = nlohmann::json::parse(response->body);
  const auto id = answer.find("id");
  if (id == answer.end() || !id->is_string()) co_return std::nullopt;
  co_return id->get<std::string>();
}

Task<bool> GoogleCalendarEventRequests::updateEvent(std::string accountId, std::string eventId, DateTime start,
                                                    DateTime end, std::string title) {
  const std::optional<HttpResponse> response =
      co_await send(accountId, "PATCH", _eventUrl(eventId), eventBody(start, end, title));
  co_return response && response->status == 200;
}

Task<bool> GoogleCalendarEventRequests::deleteEvent(std::string accountId, std::string eventId) {
  const std::optional<HttpResponse> response =
      co_await send(accountId, "DELETE", _eventUrl(eventId), std::nullopt);
  if (!response) co_return false;
  const int status = response->status;
  co_return status == 200 || status == 204 || status == 404 || status == 410;
}

Task<std::optional<GoogleEventChanges>> GoogleCalendarEventRequests::fetchChangedEvents(
    std::string accountId, std::optional<std::string> syncToken, std::optional<DateTime> timeMin) {
  GoogleEventChanges changes;
  std::optional<std::string> pageToken;
  do {
    QueryParameters query;
    if (syncToken) {
      query.push_back({"syncToken", *syncToken});
    } else {
      query.push_back({"singleEvents", "true"});
      if (timeMin) query.push_back({"timeMin", sync_times::utcIsoText(*timeMin)});
    }
    query.push_back({"maxResults", std::to_string(kPageSize)});
    if (pageToken) query.push_back({"pageToken", *pageToken});
    const std::optional<HttpResponse> response =
        co_await send(accountId, "GET", appendQuery(_eventsUrl(), query), std::nullopt);
    if (!response) co_return std::nullopt;
    if (response->status == 410) co_return GoogleEventChanges{{}, std::nullopt, true};
    if (response->status != 200) co_return std::nullopt;
    const nlohmann::json page = nlohmann::json::parse(response->body);
    if (const auto items = page.find("items"); items != page.end() && items->is_array())
      for (const nlohmann::json& item : *items) changes.events.push_back(item);
    if (const auto next = page.find("nextSyncToken"); next != page.end() && next->is_string())
      changes.nextSyncToken = next->get<std::string>();
    pageToken.reset();
    if (const auto next = page.find("nextPageToken"); next != page.end() && next->is_string())
      pageToken = next->get<std::string>();
  } while (pageToken);
  co_return changes;
}

}  // namespace tovra

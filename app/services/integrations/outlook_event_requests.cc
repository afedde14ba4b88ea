#include "app/services/integrations/outlook_event_requests.h"

#include <utility>

#include "app/core/http/path_segment.h"
#include "app/core/http/url.h"
#include "app/core/time/four_digit_year.h"
#include "app/services/integrations/authorized_json_read.h"
#include "app/services/integrations/microsoft_graph_connection.h"
#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/sync_times.h"

namespace tovra {
namespace {

nlohmann::ordered_json eventBody(DateTime start, DateTime end, const std::string& title) {
  nlohmann::ordered_json body;
  body["subject"] = title;
  body["start"] = {{"dateTime", OutlookEventRequests::graphDateTime(start)}, {"timeZone", "UTC"}};
  body["end"] = {{"dateTime", OutlookEventRequests::graphDateTime(end)}, {"timeZone", "UTC"}};
  return body;
}

std::optional<std::string> textAt(const nlohmann::json& page, const char* key) {
  const auto found = page.find(key);
  if (found == page.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

OutlookEventRequests::OutlookEventRequests(MicrosoftGraphConnection& graph, std::shared_ptr<HttpClient> http)
    : _graph(graph), _http(http ? std::move(http) : std::make_shared<HttpClient>()) {}

std::string OutlookEventRequests::graphDateTime(DateTime t) {
  std::string text = sync_times::utcIsoText(t);
  if (!text.empty() && text.back() == 'Z') text.pop_back();
  return text;
}

std::optional<DateTime> OutlookEventRequests::parseGraphDateTime(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  const std::optional<DateTime> parsed = tryParseFourDigitYear(*text);
  if (!parsed) return std::nullopt;
  if (parsed->isUtc()) return parsed->toLocal();
  // No offset: the fields are UTC, as the requests ask Graph to write them.
  const CivilFields f = parsed->fields();
  return DateTime::utc(f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond, f.microsecond).toLocal();
}

Task<std::optional<std::string>> OutlookEventRequests::_refreshedToken() {
  const TokenRefreshOutcome outcome = co_await _graph.refreshAccessToken();
  if (outcome.kind != TokenRefreshOutcome::Kind::token) co_return std::nullopt;
  co_return outcome.tokens->accessToken;
}

Task<std::optional<HttpResponse>> OutlookEventRequests::_attempt(std::string method, std::string url,
                                                                 std::optional<nlohmann::ordered_json> body,
                                                                 std::string token) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.headers.push_back({"Authorization", "Bearer " + token});
  request.headers.push_back({"Prefer", "outlook.timezone=\"UTC\""});
  if (body) {
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = body->dump();
  }
  SyncResponse sent = co_await sendSyncRequest(_http, std::move(request));
  co_return std::move(sent.response);
}

Task<std::optional<HttpResponse>> OutlookEventRequests::send(std::string method, std::string url,
                                                             std::optional<nlohmann::ordered_json> body) {
  const StoredAccessToken stored = co_await _graph.validAccessToken();
  if (!stored.token) co_return std::nullopt;
  std::optional<std::string> token = stored.token;
  if (stored.expired) token = co_await _refreshedToken();
  if (!token) co_return std::nullopt;
  std::optional<HttpResponse> response = co_await _attempt(method, url, body, *token);
  if (!response || response->status != 401) co_return response;
  const std::optional<std::string> fresh = co_await _refreshedToken();
  if (!fresh) co_return std::nullopt;
  co_return co_await _attempt(method, url, body, *fresh);
}

bool OutlookEventRequests::_onGraph(const std::string& url) const {
  const std::string root = _graph.graphHost() + "/";
  return url.compare(0, root.size(), root) == 0;
}

std::string OutlookEventRequests::_eventUrl(const std::string& eventId) const {
  return _graph.graphHost() + "/v1.0/me/events/" + encodePathSegment(eventId);
}

Task<std::optional<std::string>> OutlookEventRequests::createEvent(DateTime start, DateTime end, std::string title) {
  const std::optional<HttpResponse> response =
      co_await send("POST", _graph.graphHost() + "/v1.0/me/events", eventBody(start, end, title));
  if (!response || response->status != 201) co_return std::nullopt;
  co_return textAt(nlohmann::json::parse(response->body), "id");
}

Task<bool> OutlookEventRequests::updateEvent(std::string eventId, DateTime start, DateTime end, std::string title) {
  const std::optional<HttpResponse> response = co_await send("PATCH", _eventUrl(eventId), eventBody(start, end, title));
  co_return response && response->status == 200;
}

Task<bool> OutlookEventRequests::deleteEvent(std::string eventId) {
  const std::optional<HttpResponse> response = co_await send("DELETE", _eventUrl(eventId), std::nullopt);
  if (!response) co_return false;
  co_return response->status == 200 || response->status == 204 || response->status == 404;
}

Task<std::optional<OutlookEventChanges>> OutlookEventRequests::fetchChangedEvents(std::optional<std::string> deltaLink,
                                                                                  DateTime start, DateTime end) {
  OutlookEventChanges changes;
  std::optional<std::string> url = deltaLink;
  if (!url)
    url = appendQuery(_graph.graphHost() + "/v1.0/me/calendarView/delta",
                      {{"startDateTime", sync_times::utcIsoText(start)}, {"endDateTime", sync_times::utcIsoText(end)}});
  while (url) {
    if (!_onGraph(*url)) co_return std::nullopt;
    const std::optional<HttpResponse> response = co_await send("GET", *url, std::nullopt);
    if (!response) co_return std::nullopt;
    if (deltaLink && response->status == 410) co_return OutlookEventChanges{{}, std::nullopt, true};
    if (response->status != 200) co_return std::nullopt;
    const nlohmann::json page = nlohmann::json::parse(response->body);
    if (const auto value = page.find("value"); value != page.end() && value->is_array())
      for (const nlohmann::json& event : *value) changes.events.push_back(event);
    if (std::optional<std::string> delta = textAt(page, "@odata.deltaLink")) changes.deltaLink = std::move(delta);
    url = textAt(page, "@odata.nextLink");
  }
  co_return changes;
}

}  // namespace tovra

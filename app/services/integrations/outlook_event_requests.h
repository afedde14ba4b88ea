// OutlookEventRequests: the event writes and the delta listing of the Outlook calendar that the two-way
// sync sends, in UTC ("Prefer: outlook.timezone" and "timeZone":"UTC"), with the account's token upkeep:
// an expired token is refreshed first, a 401 is refreshed once and retried once. Every outside failure
// is a value, a refresh that got no answer included; nothing forgets the account. A next or delta link
// is followed only on the Graph host: the bearer token never goes elsewhere. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/async/task.h"
#include "app/core/http/http_client.h"
#include "app/core/time/date_time.h"

namespace tovra {

class MicrosoftGraphConnection;

struct OutlookEventChanges {
  std::vector<nlohmann::json> events;  // as Graph gave them, in page order
  std::optional<std::string> deltaLink;
  bool deltaLinkRefused = false;  // Graph answered 410 to the stored delta link
};

class OutlookEventRequests {
 public:
  explicit OutlookEventRequests(MicrosoftGraphConnection& graph, std::shared_ptr<HttpClient> http = nullptr);

  // The UTC instant without "Z": "2026-03-05T08:00:00.000".
  static std::string graphDateTime(DateTime t);
  // A Graph date-time written in UTC without an offset, as a local value; none when unreadable.
  static std::optional<DateTime> parseGraphDateTime(std::optional<std::string> text);

  // One authorised request; none when no token could be had or no answer came.
  Task<std::optional<HttpResponse>> send(std::string method, std::string url,
                                         std::optional<nlohmann::ordered_json> body);

  Task<std::optional<std::string>> createEvent(DateTime start, DateTime end, std::string title);
  Task<bool> updateEvent(std::string eventId, DateTime start, DateTime end, std::string title);
  // True when the event is gone (200, 204, 404).
  Task<bool> deleteEvent(std::string eventId);
  // Every page from `deltaLink`, or of the window from `start` to `end` without one; none on a failure.
  Task<std::optional<OutlookEventChanges>> fetchChangedEvents(std::optional<std::string> deltaLink, DateTime start,
                                                              DateTime end);

 private:
  Task<std::optional<std::string>> _refreshedToken();
  Task<std::optional<HttpResponse>> _attempt(std::string method, std::string url,
                                             std::optional<nlohmann::ordered_json> body, std::string token);
  bool _onGraph(const std::string& url) const;
  std::string _eventUrl(const std::string& eventId) const;

  MicrosoftGraphConnection& _graph;
  std::shared_ptr<HttpClient> _http;
};

}  // namespace tovra

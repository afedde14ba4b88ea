// GoogleCalendarEventRequests: the event writes and the change listing of one account's primary calendar
// that the two-way sync sends, with the account's token upkeep: an expired token is refreshed first, a
// 401 is refreshed once and retried once. Every outside failure is a value (none or false), a refresh
// that got no answer included; nothing forgets the account and nothing is logged here. UI thread only.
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

class GoogleCalendarMultiAccountService;

struct GoogleEventChanges {
  std::vector<nlohmann::json> events;  // as the API gave them, in page order
  std::optional<std::string> nextSyncToken;
  bool fullResyncRequired = false;  // the sync token was refused (410)
};

class GoogleCalendarEventRequests {
 public:
  static constexpr int kPageSize = 250;

  // `apiHost`: the API root, e.g. "https://www.googleapis.com".
  GoogleCalendarEventRequests(GoogleCalendarMultiAccountService& accounts, std::string apiHost,
                              std::shared_ptr<HttpClient> http = nullptr);

  // One authorised request; none when no token could be had or no answer came.
  Task<std::optional<HttpResponse>> send(std::string accountId, std::string method, std::string url,
                                         std::optional<nlohmann::ordered_json> body);

  // The new event's id, or none.
  Task<std::optional<std::string>> createEvent(std::string accountId, DateTime start, DateTime end, std::string title,
                                               std::string taskId);
  Task<bool> updateEvent(std::string accountId, std::string eventId, DateTime start, DateTime end, std::string title);
  // True when the event is gone (200, 204, 404, 410).
  Task<bool> deleteEvent(std::string accountId, std::string eventId);
  // Every page since `syncToken`, or from `timeMin` on without one; none on a failure.
  Task<std::optional<GoogleEventChanges>> fetchChangedEvents(std::string accountId,
                                                             std::optional<std::string> syncToken,
                                                             std::optional<DateTime> timeMin);

 private:
  Task<std::optional<std::string>> _validToken(std::string accountId);
  Task<std::optional<std::string>> _refreshedToken(std::string accountId);
  Task<std::optional<HttpResponse>> _attempt(std::string method, std::string url,
                                             std::optional<nlohmann::ordered_json> body, std::string token);
  std::string _eventsUrl() const;
  std::string _eventUrl(const std::string& eventId) const;

  GoogleCalendarMultiAccountService& _accounts;
  std::string _apiHost;
  std::shared_ptr<HttpClient> _http;
};

}  // namespace tovra

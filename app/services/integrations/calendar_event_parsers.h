// The three sources' event items as ExternalCalendarEvents. An item that lacks a time the event needs
// throws CalendarEventFormatError; the service's whole day fails with it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_calendar_event.h"
#include "engine/encodable_value.h"

namespace tovra {

class CalendarEventFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One item of a Google event list; all-day when "start" has no "dateTime" ("date" then makes local
// midnights). `calendarColor` is the calendar's background colour.
models::ExternalCalendarEvent eventFromGoogleJson(const nlohmann::json& item,
                                                 std::optional<std::string> calendarColor);
// One Graph calendar-view event read with times in UTC; an all-day event's date is a local midnight.
models::ExternalCalendarEvent eventFromOutlookJson(const nlohmann::json& item);
// One map of the calendar channel's event list ("startMs"/"endMs" required).
models::ExternalCalendarEvent eventFromAppleChannelMap(const EncodableMap& map);

}  // namespace tovra

// One item of a Google Calendar event list as an ExternalCalendarEvent; an item that lacks a time the
// event needs throws CalendarEventFormatError.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_calendar_event.h"
#include "app/services/integrations/calendar_event_parsers.h"

namespace tovra {

// All-day when "start" has no "dateTime" ("date" then makes local midnights). `calendarColor` is the
// calendar's background colour.
models::ExternalCalendarEvent eventFromGoogleJson(const nlohmann::json& item,
                                                 std::optional<std::string> calendarColor);

}  // namespace tovra

// One Graph calendar-view event, read with times in UTC, as an ExternalCalendarEvent; an all-day event's
// date is a local midnight. An item that lacks a time the event needs throws CalendarEventFormatError.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_calendar_event.h"
#include "app/services/integrations/calendar_event_parsers.h"

namespace tovra {

models::ExternalCalendarEvent eventFromOutlookJson(const nlohmann::json& item);

}  // namespace tovra

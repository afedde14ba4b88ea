// One map of the calendar channel's event list as an ExternalCalendarEvent ("startMs"/"endMs" required;
// without them it throws CalendarEventFormatError).
#pragma once

#include "app/models/external_calendar_event.h"
#include "app/services/integrations/calendar_event_parsers.h"
#include "engine/encodable_value.h"

namespace tovra {

models::ExternalCalendarEvent eventFromAppleChannelMap(const EncodableMap& map);

}  // namespace tovra

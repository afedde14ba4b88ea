// One map of the calendar channel's event list as an ExternalCalendarEvent ("startMs"/"endMs" required;
// without them it throws CalendarEventFormatError).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/models/external_calendar_event.h"
#include "app/services/integrations/calendar_event_parsers.h"
#include "engine/encodable_value.h"

namespace tovra {

models::ExternalCalendarEvent eventFromAppleChannelMap(const EncodableMap& map);

// The integer at `key` as the channel sends it (64 or 32 bits); none where it is missing or not one.
std::optional<std::int64_t> channelIntegerOf(const EncodableMap& map, const char* key);
// The text at `key`; none where it is missing or not text.
std::optional<std::string> channelTextOf(const EncodableMap& map, const char* key);

}  // namespace tovra

#include "app/services/integrations/apple_calendar_event_parser.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovra {
std::optional<std::int64_t> channelIntegerOf(const EncodableMap& map, const char* key) {
  const EncodableValue* value = map.find(key);
  if (!value) return std::nullopt;
  if (const auto* wide = value->get_if<std::int64_t>()) return *wide;
  if (const auto* narrow = value->get_if<std::int32_t>()) return *narrow;
  return std::nullopt;
}

std::optional<std::string> channelTextOf(const EncodableMap& map, const char* key) {
  const EncodableValue* value = map.find(key);
  if (!value) return std::nullopt;
  if (const auto* text = value->get_if<std::string>()) return *text;
  return std::nullopt;
}

models::ExternalCalendarEvent eventFromAppleChannelMap(const EncodableMap& map) {
  const std::optional<std::int64_t> startMs = channelIntegerOf(map, "startMs");
  const std::optional<std::int64_t> endMs = channelIntegerOf(map, "endMs");
  if (!startMs || !endMs) throw CalendarEventFormatError("event without startMs or endMs");
  models::ExternalCalendarEvent event;
  event.id = channelTextOf(map, "id").value_or("");
  event.title = channelTextOf(map, "title");
  event.start = DateTime::fromMillisecondsSinceEpoch(*startMs);
  event.end = DateTime::fromMillisecondsSinceEpoch(*endMs);
  const EncodableValue* allDay = map.find("isAllDay");
  event.isAllDay = allDay && allDay->get_if<bool>() && *allDay->get_if<bool>();
  event.colorHex = channelTextOf(map, "colorHex");
  return event;
}

}  // namespace tovra

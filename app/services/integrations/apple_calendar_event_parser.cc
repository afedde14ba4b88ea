#include "app/services/integrations/apple_calendar_event_parser.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovra {
namespace {

std::optional<std::int64_t> integerOf(const EncodableMap& map, const char* key) {
  const EncodableValue* value = map.find(key);
  if (!value) return std::nullopt;
  if (const auto* wide = value->get_if<std::int64_t>()) return *wide;
  if (const auto* narrow = value->get_if<std::int32_t>()) return *narrow;
  return std::nullopt;
}

std::optional<std::string> textOf(const EncodableMap& map, const char* key) {
  const EncodableValue* value = map.find(key);
  if (!value) return std::nullopt;
  if (const auto* text = value->get_if<std::string>()) return *text;
  return std::nullopt;
}

}  // namespace

models::ExternalCalendarEvent eventFromAppleChannelMap(const EncodableMap& map) {
  const std::optional<std::int64_t> startMs = integerOf(map, "startMs");
  const std::optional<std::int64_t> endMs = integerOf(map, "endMs");
  if (!startMs || !endMs) throw CalendarEventFormatError("event without startMs or endMs");
  models::ExternalCalendarEvent event;
  event.id = textOf(map, "id").value_or("");
  event.title = textOf(map, "title");
  event.start = DateTime::fromMillisecondsSinceEpoch(*startMs);
  event.end = DateTime::fromMillisecondsSinceEpoch(*endMs);
  const EncodableValue* allDay = map.find("isAllDay");
  event.isAllDay = allDay && allDay->get_if<bool>() && *allDay->get_if<bool>();
  event.colorHex = textOf(map, "colorHex");
  return event;
}

}  // namespace tovra

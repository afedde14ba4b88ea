#include "app/services/integrations/calendar_event_parsers.h"

#include <nlohmann/json.hpp>

#include "app/core/time/four_digit_year.h"

namespace tovra {
namespace {

const nlohmann::json& objectOrEmpty(const nlohmann::json& item, const char* key) {
  static const nlohmann::json empty = nlohmann::json::object();
  const auto found = item.find(key);
  return found != item.end() && found->is_object() ? *found : empty;
}

std::optional<std::string> textOf(const nlohmann::json& item, const char* key) {
  const auto found = item.find(key);
  if (found == item.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::string requiredText(const nlohmann::json& item, const char* key, const char* what) {
  std::optional<std::string> text = textOf(item, key);
  if (!text) throw CalendarEventFormatError(std::string("event without ") + what);
  return *text;
}

DateTime parsed(const std::string& text, const char* what) {
  const std::optional<DateTime> value = tryParseFourDigitYear(text);
  if (!value) throw CalendarEventFormatError(std::string("unreadable ") + what);
  return *value;
}

DateTime localMidnightOfDate(const std::string& text, const char* what) {
  const CivilFields f = parsed(text, what).fields();
  return DateTime::local(f.year, f.month, f.day);
}

// Graph writes UTC without a zone designator.
DateTime graphUtc(std::string text, const char* what) {
  if (text.empty() || text.back() != 'Z') text += 'Z';
  return parsed(text, what);
}

}  // namespace

models::ExternalCalendarEvent eventFromGoogleJson(const nlohmann::json& item,
                                                 std::optional<std::string> calendarColor) {
  const nlohmann::json& start = objectOrEmpty(item, "start");
  const nlohmann::json& end = objectOrEmpty(item, "end");
  models::ExternalCalendarEvent event;
  event.id = textOf(item, "id").value_or("");
  event.title = textOf(item, "summary");
  event.isAllDay = !start.contains("dateTime");
  if (event.isAllDay) {
    event.start = localMidnightOfDate(requiredText(start, "date", "a start date"), "start date");
    event.end = localMidnightOfDate(requiredText(end, "date", "an end date"), "end date");
  } else {
    event.start = parsed(requiredText(start, "dateTime", "a start time"), "start time").toLocal();
    event.end = parsed(requiredText(end, "dateTime", "an end time"), "end time").toLocal();
  }
  event.colorHex = std::move(calendarColor);
  return event;
}

models::ExternalCalendarEvent eventFromOutlookJson(const nlohmann::json& item) {
  models::ExternalCalendarEvent event;
  event.id = textOf(item, "id").value_or("");
  event.title = textOf(item, "subject");
  const auto allDay = item.find("isAllDay");
  event.isAllDay = allDay != item.end() && allDay->is_boolean() && allDay->get<bool>();
  const DateTime start = graphUtc(requiredText(objectOrEmpty(item, "start"), "dateTime", "a start time"), "start time");
  const DateTime end = graphUtc(requiredText(objectOrEmpty(item, "end"), "dateTime", "an end time"), "end time");
  if (event.isAllDay) {
    // The date as written, in every zone: no conversion.
    const CivilFields s = start.toUtc().fields();
    const CivilFields e = end.toUtc().fields();
    event.start = DateTime::local(s.year, s.month, s.day);
    event.end = DateTime::local(e.year, e.month, e.day);
  } else {
    event.start = start.toLocal();
    event.end = end.toLocal();
  }
  return event;
}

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

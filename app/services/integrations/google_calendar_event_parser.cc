#include "app/services/integrations/google_calendar_event_parser.h"

#include <utility>

#include <nlohmann/json.hpp>

namespace tovra {

models::ExternalCalendarEvent eventFromGoogleJson(const nlohmann::json& item,
                                                 std::optional<std::string> calendarColor) {
  const nlohmann::json& start = eventJsonObject(item, "start");
  const nlohmann::json& end = eventJsonObject(item, "end");
  models::ExternalCalendarEvent event;
  event.id = eventJsonText(item, "id").value_or("");
  event.title = eventJsonText(item, "summary");
  event.isAllDay = !start.contains("dateTime");
  if (event.isAllDay) {
    event.start = localMidnightOfEventDate(requiredEventText(start, "date", "a start date"), "start date");
    event.end = localMidnightOfEventDate(requiredEventText(end, "date", "an end date"), "end date");
  } else {
    event.start = parsedEventTime(requiredEventText(start, "dateTime", "a start time"), "start time").toLocal();
    event.end = parsedEventTime(requiredEventText(end, "dateTime", "an end time"), "end time").toLocal();
  }
  event.colorHex = std::move(calendarColor);
  return event;
}

}  // namespace tovra

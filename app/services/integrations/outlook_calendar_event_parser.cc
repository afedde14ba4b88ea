#include "app/services/integrations/outlook_calendar_event_parser.h"

#include <string>

#include <nlohmann/json.hpp>

namespace tovra {
namespace {

// Graph writes UTC without a zone designator.
DateTime graphUtc(std::string text, const char* what) {
  if (text.empty() || text.back() != 'Z') text += 'Z';
  return parsedEventTime(text, what);
}

}  // namespace

models::ExternalCalendarEvent eventFromOutlookJson(const nlohmann::json& item) {
  models::ExternalCalendarEvent event;
  event.id = eventJsonText(item, "id").value_or("");
  event.title = eventJsonText(item, "subject");
  const auto allDay = item.find("isAllDay");
  event.isAllDay = allDay != item.end() && allDay->is_boolean() && allDay->get<bool>();
  const DateTime start =
      graphUtc(requiredEventText(eventJsonObject(item, "start"), "dateTime", "a start time"), "start time");
  const DateTime end = graphUtc(requiredEventText(eventJsonObject(item, "end"), "dateTime", "an end time"), "end time");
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

}  // namespace tovra

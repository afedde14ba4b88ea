#include "app/services/integrations/calendar_event_parsers.h"

#include <nlohmann/json.hpp>

#include "app/core/time/four_digit_year.h"

namespace tovra {

const nlohmann::json& eventJsonObject(const nlohmann::json& item, const char* key) {
  static const nlohmann::json empty = nlohmann::json::object();
  const auto found = item.find(key);
  return found != item.end() && found->is_object() ? *found : empty;
}

std::optional<std::string> eventJsonText(const nlohmann::json& item, const char* key) {
  const auto found = item.find(key);
  if (found == item.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::string requiredEventText(const nlohmann::json& item, const char* key, const char* what) {
  std::optional<std::string> text = eventJsonText(item, key);
  if (!text) throw CalendarEventFormatError(std::string("event without ") + what);
  return *text;
}

DateTime parsedEventTime(const std::string& text, const char* what) {
  const std::optional<DateTime> value = tryParseFourDigitYear(text);
  if (!value) throw CalendarEventFormatError(std::string("unreadable ") + what);
  return *value;
}

DateTime localMidnightOfEventDate(const std::string& text, const char* what) {
  const CivilFields f = parsedEventTime(text, what).fields();
  return DateTime::local(f.year, f.month, f.day);
}

}  // namespace tovra

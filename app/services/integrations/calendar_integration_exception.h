// CalendarIntegrationException: why a connected calendar could not give a day's events. The calendar
// screen tells the user only of the offline kind.
#pragma once

#include <stdexcept>
#include <string>

namespace tovra {

enum class CalendarIntegrationErrorType { unauthorized, api, offline };

inline const char* calendarIntegrationErrorTypeName(CalendarIntegrationErrorType type) {
  switch (type) {
    case CalendarIntegrationErrorType::unauthorized: return "unauthorized";
    case CalendarIntegrationErrorType::api: return "api";
    case CalendarIntegrationErrorType::offline: return "offline";
  }
  return "api";
}

class CalendarIntegrationException : public std::runtime_error {
 public:
  CalendarIntegrationException(CalendarIntegrationErrorType type, const std::string& message)
      : std::runtime_error(message), _type(type) {}
  CalendarIntegrationErrorType type() const { return _type; }
  // "CalendarIntegrationException(api): Microsoft Graph error 503"
  std::string toString() const {
    return std::string("CalendarIntegrationException(") + calendarIntegrationErrorTypeName(_type) + "): " + what();
  }

 private:
  CalendarIntegrationErrorType _type;
};

}  // namespace tovra

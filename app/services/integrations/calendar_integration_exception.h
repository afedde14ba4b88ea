// CalendarIntegrationException: why a connected calendar could not give a day's events. The calendar
// screen tells the user only of the offline kind.
#pragma once

#include <stdexcept>
#include <string>

namespace tovra {

enum class CalendarIntegrationErrorType { unauthorized, api, offline };

class CalendarIntegrationException : public std::runtime_error {
 public:
  CalendarIntegrationException(CalendarIntegrationErrorType type, const std::string& message)
      : std::runtime_error(message), _type(type) {}
  CalendarIntegrationErrorType type() const { return _type; }

 private:
  CalendarIntegrationErrorType _type;
};

}  // namespace tovra

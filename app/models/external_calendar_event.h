// ExternalCalendarEvent: an event of a connected calendar, shown beside the tasks. Never stored.
#pragma once

#include <optional>
#include <string>

#include "app/core/time/date_time.h"

namespace tovra::models {

struct ExternalCalendarEvent {
  std::string id;
  std::optional<std::string> title;
  DateTime start;
  DateTime end;
  bool isAllDay = false;
  std::optional<std::string> colorHex;  // "#" and six hexadecimal digits

  // Starts before the next calendar day's local midnight and ends after `day`'s.
  bool overlapsDay(const DateTime& day) const;

  friend bool operator==(const ExternalCalendarEvent&, const ExternalCalendarEvent&) = default;
};

}  // namespace tovra::models

// CalendarIntegration: an outside calendar with one connected account, read one local day at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/external_calendar_event.h"

namespace tovra {

class CalendarIntegration {
 public:
  virtual ~CalendarIntegration() = default;

  virtual Task<bool> connect() = 0;
  virtual Task<bool> isConnected() = 0;
  virtual Task<void> disconnect() = 0;
  virtual std::optional<std::string> connectedAccountEmail() const = 0;
  // The events of the local day holding `date`, sorted by start. Throws CalendarIntegrationException.
  virtual Task<std::vector<models::ExternalCalendarEvent>> fetchEventsForDay(DateTime date) = 0;
};

}  // namespace tovra

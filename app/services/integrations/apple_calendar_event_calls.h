// AppleCalendarEventCalls: the calls of the two-way sync on the "io.tovra/calendar" channel, times as
// milliseconds since the epoch. Every failure of a call is a value (none or false): an error reply, and
// also a channel nobody answers or a method the native side lacks (this runner has no native side), so
// the sync fails cleanly instead of throwing. Nothing is logged here. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "engine/binary_messenger.h"
#include "engine/encodable_value.h"
#include "engine/method_channel.h"

namespace tovra {

class AppleCalendarEventCalls {
 public:
  static constexpr const char* kListMethod = "listEvents";

  explicit AppleCalendarEventCalls(std::shared_ptr<BinaryMessenger> messenger);

  // An event "id" of any type as its text (a number as its decimal digits); none when absent or unusable.
  static std::optional<std::string> idText(const EncodableMap& event);

  Task<std::optional<std::string>> defaultCalendarId();
  Task<std::optional<std::string>> createEvent(DateTime start, DateTime end, std::string title);
  Task<bool> updateEvent(std::string eventId, DateTime start, DateTime end, std::string title);
  Task<bool> deleteEvent(std::string eventId);
  // The events of `calendarId` between `start` and `end`; none on a failure or a reply that is no list.
  Task<std::optional<std::vector<EncodableMap>>> fetchEventsRaw(std::string calendarId, DateTime start, DateTime end);

 private:
  // The reply, or none for any failure of the call.
  Task<std::optional<EncodableValue>> _call(std::string method, EncodableValue arguments);

  MethodChannel _channel;
};

}  // namespace tovra

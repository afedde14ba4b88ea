#include "app/services/integrations/apple_calendar_event_calls.h"

#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/platform/channels/method_call.h"
#include "app/services/integrations/apple_calendar_service.h"

namespace tovra {
namespace {

bool isTrue(const std::optional<EncodableValue>& value) {
  if (!value) return false;
  const bool* flag = value->get_if<bool>();
  return flag && *flag;
}

}  // namespace

AppleCalendarEventCalls::AppleCalendarEventCalls(std::shared_ptr<BinaryMessenger> messenger)
    : _channel(std::move(messenger), AppleCalendarService::kChannelName) {}

std::optional<std::string> AppleCalendarEventCalls::idText(const EncodableMap& event) {
  const EncodableValue* id = event.find("id");
  if (!id) return std::nullopt;
  if (const auto* text = id->get_if<std::string>()) return *text;
  if (const auto* wide = id->get_if<std::int64_t>()) return std::to_string(*wide);
  if (const auto* narrow = id->get_if<std::int32_t>()) return std::to_string(*narrow);
  return std::nullopt;
}

Task<std::optional<EncodableValue>> AppleCalendarEventCalls::_call(std::string method, EncodableValue arguments) {
  Captured<EncodableValue> answer =
      co_await captureFailure(invokeMethod(_channel, std::move(method), std::move(arguments)));
  // Any failure of the call itself is a failed request; anything else passes.
  if (answer.failure && !failureIs<MethodCallFailure>(answer.failure)) std::rethrow_exception(answer.failure);
  if (answer.failure) co_return std::nullopt;
  co_return std::move(*answer.value);
}

Task<std::optional<std::string>> AppleCalendarEventCalls::defaultCalendarId() {
  const std::optional<EncodableValue> reply = co_await _call("defaultCalendarId", EncodableValue());
  if (!reply) co_return std::nullopt;
  if (const auto* text = reply->get_if<std::string>()) co_return *text;
  co_return std::nullopt;
}

Task<std::optional<std::string>> AppleCalendarEventCalls::createEvent(DateTime start, DateTime end, std::string title) {
  EncodableMap arguments{{"title", title},
                         {"startMs", start.millisecondsSinceEpoch()},
                         {"endMs", end.millisecondsSinceEpoch()}};
  const std::optional<EncodableValue> reply = co_await _call("createEvent", EncodableValue(std::move(arguments)));
  if (!reply) co_return std::nullopt;
  const auto* map = reply->get_if<EncodableMap>();
  if (!map) co_return std::nullopt;
  co_return idText(*map);
}

Task<bool> AppleCalendarEventCalls::updateEvent(std::string eventId, DateTime start, DateTime end, std::string title) {
  EncodableMap arguments{{"eventId", eventId},
                         {"title", title},
                         {"startMs", start.millisecondsSinceEpoch()},
                         {"endMs", end.millisecondsSinceEpoch()}};
  const std::optional<EncodableValue> reply = co_await _call("updateEvent", EncodableValue(std::move(arguments)));
  co_return isTrue(reply);
}

Task<bool> AppleCalendarEventCalls::deleteEvent(std::string eventId) {
  EncodableMap arguments{{"eventId", eventId}};
  const std::optional<EncodableValue> reply = co_await _call("deleteEvent", EncodableValue(std::move(arguments)));
  co_return isTrue(reply);
}

Task<std::optional<std::vector<EncodableMap>>> AppleCalendarEventCalls::fetchEventsRaw(std::string calendarId,
                                                                                      DateTime start, DateTime end) {
  EncodableMap arguments{{"startMs", start.millisecondsSinceEpoch()},
                         {"endMs", end.millisecondsSinceEpoch()},
                         {"calendarId", calendarId}};
  const std::optional<EncodableValue> reply = co_await _call(kListMethod, EncodableValue(std::move(arguments)));
  if (!reply) co_return std::nullopt;
  // Anything but a list says nothing about the calendar: read as empty, it would unlink every task.
  const auto* list = reply->get_if<EncodableList>();
  if (!list) co_return std::nullopt;
  std::vector<EncodableMap> events;
  for (const EncodableValue& item : *list)
    if (const auto* map = item.get_if<EncodableMap>()) events.push_back(*map);
  co_return events;
}

}  // namespace tovra

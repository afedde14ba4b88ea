#include "app/services/integrations/apple_calendar_service.h"

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/platform/channels/method_call.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/apple_calendar_event_parser.h"
#include "app/services/integrations/calendar_day_window.h"
#include "app/services/integrations/calendar_integration_exception.h"
#include "app/services/integrations/integration_revocations.h"

namespace tovra {
namespace {

constexpr const char* kTag = "AppleCalendarService";

// The error reply behind `failure`, or none for any other failure.
std::optional<MethodCallFailure> errorReply(const std::exception_ptr& failure) {
  std::optional<MethodCallFailure> call = failureAs<MethodCallFailure>(failure);
  if (call && call->kind() != MethodCallFailure::Kind::error) call.reset();
  return call;
}

bool isTrue(const EncodableValue& value) {
  const bool* flag = value.get_if<bool>();
  return flag && *flag;
}

}  // namespace

bool isCalendarUnavailable(const std::exception_ptr& failure) {
  const std::optional<MethodCallFailure> call = failureAs<MethodCallFailure>(failure);
  return call && (call->kind() == MethodCallFailure::Kind::noHandler ||
                  call->kind() == MethodCallFailure::Kind::notImplemented);
}

AppleCalendarService::AppleCalendarService(PreferencesStore& preferences, std::shared_ptr<BinaryMessenger> messenger,
                                           IntegrationRevocations* revocations)
    : _preferences(preferences), _channel(std::move(messenger), kChannelName), _revocations(revocations) {}

Task<bool> AppleCalendarService::connect() {
  Captured<EncodableValue> answer = co_await captureFailure(invokeMethod(_channel, "requestAccess"));
  if (answer.failure) {
    const std::optional<MethodCallFailure> error = errorReply(answer.failure);
    if (!error) std::rethrow_exception(answer.failure);
    AppLogger::warning(kTag, "requestAccess failed: " + error->code() + " " + error->message());
    co_return false;
  }
  if (!isTrue(*answer.value)) co_return false;
  _preferences.setBool(kConnectedKey, true);
  co_return true;
}

Task<bool> AppleCalendarService::isConnected() {
  if (_preferences.getBool(kConnectedKey) != true) co_return false;
  Captured<EncodableValue> answer = co_await captureFailure(invokeMethod(_channel, "hasAccess"));
  if (answer.failure && !errorReply(answer.failure)) std::rethrow_exception(answer.failure);
  const bool access = answer.value && isTrue(*answer.value);
  if (!access) _preferences.remove(kConnectedKey);
  co_return access;
}

Task<void> AppleCalendarService::disconnect() {
  // The events its sync kept from coming back as tasks stay: connected again, the same store lists them.
  _preferences.remove(kConnectedKey);
  co_return;
}

Task<std::vector<models::ExternalCalendarEvent>> AppleCalendarService::fetchEventsForDay(DateTime date) {
  const DateTime dayStart = calendarDayStart(date);
  EncodableMap arguments{{"startMs", dayStart.millisecondsSinceEpoch()},
                         {"endMs", calendarDayEnd(dayStart).millisecondsSinceEpoch()}};
  Captured<EncodableValue> answer = co_await captureFailure(invokeMethod(_channel, "listEvents", std::move(arguments)));
  if (answer.failure) {
    const std::optional<MethodCallFailure> error = errorReply(answer.failure);
    if (!error) std::rethrow_exception(answer.failure);
    if (error->code() == "UNAUTHORIZED") {
      _preferences.remove(kConnectedKey);
      if (_revocations) _revocations->publish({kProviderId, std::nullopt});
      throw CalendarIntegrationException(CalendarIntegrationErrorType::unauthorized,
                                         "Apple Calendar access was revoked");
    }
    throw CalendarIntegrationException(CalendarIntegrationErrorType::api,
                                       error->message().empty() ? "Apple Calendar error (" + error->code() + ")"
                                                                : error->message());
  }
  std::vector<models::ExternalCalendarEvent> events;
  if (const auto* list = answer.value->get_if<EncodableList>()) {
    for (const EncodableValue& item : *list) {
      const auto* map = item.get_if<EncodableMap>();
      if (!map) throw CalendarEventFormatError("event list item is not a map");
      events.push_back(eventFromAppleChannelMap(*map));
    }
  }
  sortByStart(events);
  co_return events;
}

}  // namespace tovra

// AppleCalendarService: the system calendar, asked over the "io.tovra/calendar" channel. It holds no
// token: the preference "apple_calendar_connected" remembers that access was granted. Where no native
// side answers the channel (this runner has none), every call fails and the calendar stays disconnected.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/integrations/calendar_integration.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

namespace tovra {

class IntegrationRevocations;
class PreferencesStore;

class AppleCalendarService final : public CalendarIntegration {
 public:
  static constexpr const char* kChannelName = "io.tovra/calendar";
  static constexpr const char* kConnectedKey = "apple_calendar_connected";
  static constexpr const char* kProviderId = "apple_calendar";

  // `revocations` may be null.
  AppleCalendarService(PreferencesStore& preferences, std::shared_ptr<BinaryMessenger> messenger,
                       IntegrationRevocations* revocations = nullptr);

  // Asks for access. An error reply is logged and gives false; a call nobody answers throws.
  Task<bool> connect() override;
  // Without the preference no call is made; access found gone removes it.
  Task<bool> isConnected() override;
  // Forgets the preference; the system's permission stays as it is.
  Task<void> disconnect() override;
  std::optional<std::string> connectedAccountEmail() const override { return std::nullopt; }
  // All calendars' events of the local day as the native side gives them. "UNAUTHORIZED" forgets the
  // connection (unauthorized); any other error reply is api.
  Task<std::vector<models::ExternalCalendarEvent>> fetchEventsForDay(DateTime date) override;

 private:
  PreferencesStore& _preferences;
  MethodChannel _channel;
  IntegrationRevocations* _revocations;
};

// Whether a failed call found no native side for the calendar at all (no handler on the channel, or the
// method not implemented): the calendar cannot connect on this system, however often it is asked.
bool isCalendarUnavailable(const std::exception_ptr& failure);

}  // namespace tovra

// The Apple calendar over its channel, with an in-process native side that the test scripts, and with
// none at all (as on this runner): what each reply does to the remembered connection.
#include "app/services/integrations/apple_calendar_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/platform/channels/method_call.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/integrations/apple_calendar_providers.h"
#include "app/services/integrations/calendar_integration_exception.h"
#include "app/services/integrations/integration_revocations.h"
#include "tests/support/async_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

// The native side: answers each method with the scripted response (success with null when none).
class NativeCalendar {
 public:
  explicit NativeCalendar(std::shared_ptr<BinaryMessenger> messenger)
      : _channel(std::move(messenger), AppleCalendarService::kChannelName) {
    _channel.set_method_call_handler([this](const MethodCall& call, MethodResponder responder) {
      calls.push_back(call);
      const auto scripted = replies.find(call.method_name);
      if (scripted == replies.end()) return responder.success();
      const MethodResponse& reply = scripted->second;
      if (reply.kind == MethodResponse::Kind::error)
        return responder.error(reply.error_code, reply.error_message);
      responder.success(reply.value);
    });
  }
  std::map<std::string, MethodResponse> replies;
  std::vector<MethodCall> calls;

 private:
  MethodChannel _channel;
};

class AppleCalendarTest : public ::testing::Test {
 protected:
  testing::ScopedTimeZone zone{"Europe/Berlin"};
  VirtualScheduler scheduler{DateTime::utc(2024, 3, 10, 8).microsecondsSinceEpoch()};
  ScopedScheduler scoped{scheduler};
  testing::LogCapture log;
  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::shared_ptr<BinaryMessenger> messenger = std::make_shared<BinaryMessenger>();
  IntegrationRevocations revocations;
  std::vector<IntegrationRevocation> heard;
  Stream<IntegrationRevocation>::Subscription listening =
      revocations.listen([this](const IntegrationRevocation& r) { heard.push_back(r); });
  AppleCalendarService service{*preferences, messenger, &revocations};

  bool flag() const { return preferences->getBool(AppleCalendarService::kConnectedKey) == true; }
};

TEST_F(AppleCalendarTest, ConnectingRemembersOnlyAGrantedAccess) {
  NativeCalendar native(messenger);
  native.replies["requestAccess"] = MethodResponse::success(false);
  EXPECT_FALSE(runUntilComplete(service.connect()));
  EXPECT_FALSE(flag());
  native.replies["requestAccess"] = MethodResponse::error("DENIED", "Calendar access denied");
  EXPECT_FALSE(runUntilComplete(service.connect()));
  EXPECT_TRUE(log.has("requestAccess failed: DENIED Calendar access denied"));
  native.replies["requestAccess"] = MethodResponse::success(true);
  EXPECT_TRUE(runUntilComplete(service.connect()));
  EXPECT_TRUE(flag());
  EXPECT_EQ(service.connectedAccountEmail(), std::nullopt);

  native.replies["hasAccess"] = MethodResponse::error("BROKEN");
  EXPECT_FALSE(runUntilComplete(service.isConnected())) << "an error reply counts as no access";
  EXPECT_FALSE(flag());
  native.calls.clear();
  EXPECT_FALSE(runUntilComplete(service.isConnected()));
  EXPECT_TRUE(native.calls.empty()) << "without the flag the channel is not asked";
}

TEST_F(AppleCalendarTest, TheDayIsAskedForItsWindowAndErrorRepliesHaveTheirKinds) {
  NativeCalendar native(messenger);
  preferences->setBool(AppleCalendarService::kConnectedKey, true);
  native.replies["listEvents"] = MethodResponse::success(EncodableList{
      EncodableMap{{"id", "late"}, {"startMs", std::int64_t{1'710'090'000'000}}, {"endMs", std::int64_t{1'710'093'600'000}}},
      EncodableMap{{"id", "early"}, {"startMs", std::int64_t{1'710'050'000'000}}, {"endMs", std::int64_t{1'710'053'600'000}},
                   {"isAllDay", false}, {"colorHex", "#abcdef"}}});
  const auto events = runUntilComplete(service.fetchEventsForDay(DateTime::local(2024, 3, 10, 17)));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].id, "early");
  EXPECT_EQ(native.calls.back().arguments,
            EncodableValue(EncodableMap{{"startMs", DateTime::local(2024, 3, 10).millisecondsSinceEpoch()},
                                        {"endMs", DateTime::local(2024, 3, 11).millisecondsSinceEpoch()}}));

  native.replies["listEvents"] = MethodResponse::success();
  EXPECT_TRUE(runUntilComplete(service.fetchEventsForDay(DateTime::local(2024, 3, 10))).empty()) << "absent list";

  struct Case {
    MethodResponse reply;
    CalendarIntegrationErrorType type;
    std::string message;
  };
  const std::vector<Case> cases = {
      {MethodResponse::error("FAILED", "Store not ready"), CalendarIntegrationErrorType::api, "Store not ready"},
      {MethodResponse::error("FAILED"), CalendarIntegrationErrorType::api, "Apple Calendar error (FAILED)"},
      {MethodResponse::error("UNAUTHORIZED", "no access"), CalendarIntegrationErrorType::unauthorized,
       "Apple Calendar access was revoked"},
  };
  for (const Case& c : cases) {
    native.replies["listEvents"] = c.reply;
    const auto failure =
        testing::thrown<CalendarIntegrationException>(service.fetchEventsForDay(DateTime::local(2024, 3, 10)));
    ASSERT_TRUE(failure) << c.message;
    EXPECT_EQ(failure->type(), c.type);
    EXPECT_EQ(std::string(failure->what()), c.message);
  }
  EXPECT_FALSE(flag()) << "UNAUTHORIZED forgets the connection";
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].providerId, "apple_calendar");
}

// The native side lists what the window holds, so a day the clocks change on asks for its midnight to
// the next: no lost last hour on 25 Oct, none of the next morning on 29 Mar or Lord Howe's 4 Oct.
TEST_F(AppleCalendarTest, AClockChangeDayAsksForItsMidnightToTheNext) {
  NativeCalendar native(messenger);
  preferences->setBool(AppleCalendarService::kConnectedKey, true);
  native.replies["listEvents"] = MethodResponse::success(EncodableList{});
  struct Case {
    const char* zone;
    int month, day;
    std::int64_t wantStartUtcSeconds, wantEndUtcSeconds;
  };
  const Case cases[] = {
      {"Europe/Berlin", 10, 25, 1'792'879'200, 1'792'969'200},       // 24 Oct 22:00Z .. 25 Oct 23:00Z
      {"Europe/Berlin", 3, 29, 1'774'738'800, 1'774'821'600},        // 28 Mar 23:00Z .. 29 Mar 22:00Z
      {"Australia/Lord_Howe", 10, 4, 1'791'034'200, 1'791'118'800},  // 3 Oct 13:30Z .. 4 Oct 13:00Z
  };
  for (const Case& c : cases) {
    testing::ScopedTimeZone dayZone(c.zone);
    runUntilComplete(service.fetchEventsForDay(DateTime::local(2026, c.month, c.day, 12)));
    EXPECT_EQ(native.calls.back().arguments,
              EncodableValue(EncodableMap{{"startMs", c.wantStartUtcSeconds * 1000}, {"endMs", c.wantEndUtcSeconds * 1000}}))
        << c.zone << " " << c.day;
  }
}

TEST_F(AppleCalendarTest, WithoutANativeSideTheCalendarStaysDisconnected) {
  EXPECT_TRUE(testing::thrown<MethodCallFailure>(service.connect()));
  preferences->setBool(AppleCalendarService::kConnectedKey, true);
  EXPECT_TRUE(testing::thrown<MethodCallFailure>(service.fetchEventsForDay(DateTime::local(2024, 3, 10))));
  preferences->remove(AppleCalendarService::kConnectedKey);

  ConnectionPort<NoCredential> port;
  port.connect = [this](NoCredential) { return service.connect(); };
  port.disconnect = [this] { return service.disconnect(); };
  port.isConnected = [this] { return service.isConnected(); };
  port.accountLabel = []() -> Task<std::optional<std::string>> { co_return std::nullopt; };
  auto notifier = std::make_shared<CalendarConnectionNotifier>(port, [] {});
  EXPECT_FALSE(runUntilComplete(notifier->connect(NoCredential{})));
  EXPECT_EQ(notifier->state().status, ConnectionStatus::disconnected);
  EXPECT_TRUE(log.has("Calendar integration connect failed"));
  EXPECT_FALSE(flag());
}

}  // namespace
}  // namespace tovra

#include "app/platform/channels/window_channel_client.h"

#include <gtest/gtest.h>

#include "app/core/async/run_until_complete.h"
#include "app/platform/channels/method_call.h"

namespace tovra {
namespace {

// A stand-in for the runner: answers each method as the test says.
class FakeRunner {
 public:
  explicit FakeRunner(std::shared_ptr<BinaryMessenger> messenger)
      : _channel(std::move(messenger), WindowChannelClient::kChannelName) {
    _channel.set_method_call_handler([this](const MethodCall& call, MethodResponder responder) {
      calls.push_back(call.method_name);
      if (call.method_name != "getActiveWindow") return responder.success();
      if (failWith) return responder.error(*failWith, "Could not open X display");
      responder.success(reply);
    });
  }
  EncodableValue reply;
  std::optional<std::string> failWith;
  std::vector<std::string> calls;

 private:
  MethodChannel _channel;
};

TEST(WindowChannelClient, CopiesTheReplyOrReportsTheKindOfFailure) {
  auto messenger = std::make_shared<BinaryMessenger>();
  WindowChannelClient client(messenger);

  {
    // Nobody answers yet: a failure of its own kind, not an error reply.
    auto probe = [](WindowChannelClient* c) -> Task<void> { co_await c->getActiveWindow(); };
    try {
      runUntilComplete(probe(&client));
      FAIL();
    } catch (const MethodCallFailure& f) {
      EXPECT_EQ(f.kind(), MethodCallFailure::Kind::noHandler);
    }
  }

  FakeRunner runner(messenger);
  runner.reply = EncodableMap{{"title", "Inbox"}, {"appName", "Firefox"}, {"bundleId", "Unknown"},
                              {"url", "mail.example.org"}};
  auto info = runUntilComplete(client.getActiveWindow());
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(*info == std::get<EncodableMap>(runner.reply)) << "the reply as the runner sent it";

  runner.reply = EncodableValue();  // an empty reply
  EXPECT_EQ(runUntilComplete(client.getActiveWindow()), std::nullopt);

  runner.failWith = "UNAVAILABLE";
  try {
    runUntilComplete(client.getActiveWindow());
    FAIL();
  } catch (const MethodCallFailure& f) {
    EXPECT_EQ(f.kind(), MethodCallFailure::Kind::error);
    EXPECT_EQ(f.code(), "UNAVAILABLE");
  }

  runUntilComplete(client.showWindow());
  runUntilComplete(client.quitApp());
  EXPECT_EQ(runner.calls.back(), "quitApp");
}

TEST(InvokeMethod, AnUnknownMethodIsNotImplemented) {
  auto messenger = std::make_shared<BinaryMessenger>();
  MethodChannel server(messenger, "io.tovra/test");
  server.set_method_call_handler([](const MethodCall&, MethodResponder r) { r.not_implemented(); });
  MethodChannel client(messenger, "io.tovra/test");
  auto call = [](MethodChannel* c) -> Task<void> { co_await invokeMethod(*c, "nope"); };
  try {
    runUntilComplete(call(&client));
    FAIL();
  } catch (const MethodCallFailure& f) {
    EXPECT_EQ(f.kind(), MethodCallFailure::Kind::notImplemented);
  }
}

}  // namespace
}  // namespace tovra

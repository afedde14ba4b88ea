#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

namespace tovra {
namespace {

using Kind = MethodResponse::Kind;

class MethodChannelTest : public ::testing::Test {
 protected:
  std::optional<MethodResponse> call(MethodChannel& channel, const std::string& method,
                                     EncodableValue arguments = EncodableValue()) {
    std::optional<MethodResponse> got;
    channel.invoke_method(method, std::move(arguments), [&got](MethodResponse r) { got = std::move(r); });
    return got;
  }

  std::shared_ptr<BinaryMessenger> _messenger = std::make_shared<BinaryMessenger>();
};

TEST_F(MethodChannelTest, CarriesEachReplyKindToTheCaller) {
  MethodChannel server(_messenger, "io.tovra/test");
  server.set_method_call_handler([](const MethodCall& call, MethodResponder responder) {
    if (call.method_name == "echo")
      responder.success(call.arguments);
    else if (call.method_name == "fail")
      responder.error("UNAVAILABLE", "No focused window");
    else
      responder.not_implemented();
  });
  MethodChannel client(_messenger, "io.tovra/test");

  auto echoed = call(client, "echo", EncodableMap{{"k", int64_t(3)}});
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->kind, Kind::success);
  EXPECT_EQ(echoed->value, EncodableValue(EncodableMap{{"k", int64_t(3)}}));

  auto failed = call(client, "fail");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->kind, Kind::error);
  EXPECT_EQ(failed->error_code, "UNAVAILABLE");
  EXPECT_EQ(failed->error_message, "No focused window");

  auto unknown = call(client, "somethingElse");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->kind, Kind::not_implemented);
}

TEST_F(MethodChannelTest, AChannelWithoutHandlerIsItsOwnKindOfFailure) {
  MethodChannel client(_messenger, "io.tovra/calendar");
  auto response = call(client, "requestAccess");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->kind, Kind::no_handler);

  // A handler that goes away leaves the channel without one again...
  auto server = std::make_unique<MethodChannel>(_messenger, "io.tovra/calendar");
  server->set_method_call_handler([](const MethodCall&, MethodResponder r) { r.success(); });
  EXPECT_EQ(call(client, "requestAccess")->kind, Kind::success);
  server.reset();
  EXPECT_EQ(call(client, "requestAccess")->kind, Kind::no_handler);

  // ...but a channel that was replaced does not take its successor's handler with it.
  auto first = std::make_unique<MethodChannel>(_messenger, "io.tovra/calendar");
  first->set_method_call_handler([](const MethodCall&, MethodResponder r) { r.error("FIRST"); });
  MethodChannel second(_messenger, "io.tovra/calendar");
  second.set_method_call_handler([](const MethodCall&, MethodResponder r) { r.success("second"); });
  first.reset();
  auto response2 = call(client, "requestAccess");
  EXPECT_EQ(response2->kind, Kind::success);
  EXPECT_EQ(response2->value, EncodableValue("second"));
}

TEST_F(MethodChannelTest, MalformedBytesBecomeErrorsOnBothSides) {
  MethodChannel server(_messenger, "io.tovra/test");
  bool handlerRan = false;
  server.set_method_call_handler([&handlerRan](const MethodCall&, MethodResponder r) {
    handlerRan = true;
    r.success();
  });
  std::optional<std::vector<uint8_t>> raw;
  _messenger->send("io.tovra/test", {0xee, 0x01}, [&raw](std::optional<std::vector<uint8_t>> r) { raw = r; });
  EXPECT_FALSE(handlerRan);
  ASSERT_TRUE(raw);
  MethodResponse decoded = StandardMethodCodec::instance().decode_envelope(*raw);
  EXPECT_EQ(decoded.kind, Kind::error);
  EXPECT_EQ(decoded.error_code, "MALFORMED_MESSAGE");

  _messenger->set_message_handler("io.tovra/garbage",
                                  [](const std::vector<uint8_t>&, BinaryResponder r) { r.reply({0, 42}); });
  MethodChannel client(_messenger, "io.tovra/garbage");
  auto response = call(client, "anything");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->kind, Kind::error);
  EXPECT_EQ(response->error_code, "MALFORMED_REPLY");
}

TEST_F(MethodChannelTest, RepliesOnceAndNeverLeavesACallerWaiting) {
  MethodChannel server(_messenger, "io.tovra/test");
  std::optional<MethodResponder> held;
  server.set_method_call_handler([&held](const MethodCall& call, MethodResponder r) {
    if (call.method_name == "later") held = r;
    if (call.method_name == "twice") {
      r.success("first");
      r.error("SECOND");
    }
    // "forget": drops the responder unanswered
  });
  MethodChannel client(_messenger, "io.tovra/test");

  std::vector<MethodResponse> replies;
  client.invoke_method("later", {}, [&replies](MethodResponse r) { replies.push_back(r); });
  EXPECT_TRUE(replies.empty());
  held->success("done");
  held->success("again");
  held.reset();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].value, EncodableValue("done"));

  auto twice = call(client, "twice");
  EXPECT_EQ(twice->kind, Kind::success);
  EXPECT_EQ(twice->value, EncodableValue("first"));

  auto forgotten = call(client, "forget");
  ASSERT_TRUE(forgotten);
  EXPECT_EQ(forgotten->kind, Kind::not_implemented);
}

TEST(PluginRegistry, RecordsEveryRegistrarInOrderAndItsRelease) {
  auto messenger = std::make_shared<BinaryMessenger>();
  PluginRegistry registry(messenger, nullptr);
  auto kept = registry.registrar_for("KeptPlugin");
  registry.registrar_for("ReleasedPlugin");
  EXPECT_EQ(kept->messenger(), messenger);
  ASSERT_EQ(registry.registrations().size(), 2u);
  EXPECT_EQ(registry.registrations()[0].plugin_name, "KeptPlugin");
  EXPECT_FALSE(registry.registrations()[0].released);
  EXPECT_EQ(registry.registrations()[1].plugin_name, "ReleasedPlugin");
  EXPECT_TRUE(registry.registrations()[1].released);
  kept.reset();
  EXPECT_TRUE(registry.registrations()[0].released);
}

}  // namespace
}  // namespace tovra

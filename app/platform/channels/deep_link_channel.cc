#include "app/platform/channels/deep_link_channel.h"

#include <exception>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/log_failure.h"
#include "app/platform/channels/method_call.h"

namespace tovra {

DeepLinkChannel::DeepLinkChannel(std::shared_ptr<BinaryMessenger> messenger, std::function<void(std::string)> onLink)
    : _control(messenger, kChannelName), _links(messenger, kLinkChannelName) {
  _links.set_method_call_handler([onLink = std::move(onLink)](const MethodCall& call, MethodResponder responder) {
    const auto* address = call.arguments.get_if<std::string>();
    if (call.method_name != "onLink" || !address) return responder.not_implemented();
    responder.success();
    onLink(*address);
  });
}

Task<void> DeepLinkChannel::listen() {
  Captured<EncodableValue> answer = co_await captureFailure(invokeMethod(_control, "listen"));
  logFailure(kTag, "Links from other starts will not arrive", answer.failure, AppLogger::Level::info);
}

}  // namespace tovra

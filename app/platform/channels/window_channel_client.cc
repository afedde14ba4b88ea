#include "app/platform/channels/window_channel_client.h"

#include "app/platform/channels/method_call.h"

namespace tovra {

WindowChannelClient::WindowChannelClient(std::shared_ptr<BinaryMessenger> messenger)
    : _channel(std::move(messenger), kChannelName) {}

Task<std::optional<EncodableMap>> WindowChannelClient::getActiveWindow() {
  EncodableValue reply = co_await invokeMethod(_channel, "getActiveWindow");
  const auto* map = reply.get_if<EncodableMap>();
  if (!map || map->empty()) co_return std::nullopt;
  co_return *map;
}

Task<void> WindowChannelClient::showWindow() { co_await invokeMethod(_channel, "showWindow"); }

Task<void> WindowChannelClient::quitApp() { co_await invokeMethod(_channel, "quitApp"); }

}  // namespace tovra

// The app's side of the "io.tovra/window" channel: which window is active, show the window, quit.
#pragma once

#include <memory>
#include <optional>

#include "app/core/async/task.h"
#include "engine/binary_messenger.h"
#include "engine/encodable_value.h"
#include "engine/method_channel.h"

namespace tovra {

class WindowChannelClient {
 public:
  static constexpr const char* kChannelName = "io.tovra/window";

  explicit WindowChannelClient(std::shared_ptr<BinaryMessenger> messenger);

  // The runner's description of the active window as it sent it (the tracking service reads it as a
  // WindowInfo), or nullopt for an empty reply. A failed call throws MethodCallFailure.
  Task<std::optional<EncodableMap>> getActiveWindow();
  Task<void> showWindow();
  Task<void> quitApp();

 private:
  MethodChannel _channel;
};

}  // namespace tovra

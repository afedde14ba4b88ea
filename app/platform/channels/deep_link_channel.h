// The app's side of the runner's deep links: addresses another start of the program passed on arrive
// as "onLink" on "io.tovra/deep_links/links"; "listen" on "io.tovra/deep_links" tells the runner the app
// is ready for them (it holds them until then).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/async/task.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

namespace tovra {

class DeepLinkChannel {
 public:
  static constexpr const char* kTag = "DeepLinks";
  static constexpr const char* kChannelName = "io.tovra/deep_links";
  static constexpr const char* kLinkChannelName = "io.tovra/deep_links/links";

  DeepLinkChannel(std::shared_ptr<BinaryMessenger> messenger, std::function<void(std::string address)> onLink);

  // A runner without deep links is logged, not thrown.
  Task<void> listen();

 private:
  MethodChannel _control;
  MethodChannel _links;
};

}  // namespace tovra

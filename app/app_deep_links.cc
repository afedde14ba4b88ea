#include "app/app_deep_links.h"

#include <utility>

#include "app/config/app_config.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/platform/backend/backend_client.h"
#include "app/platform/channels/deep_link_channel.h"
#include "app/services/auth/login_callback_handler.h"
#include "app/store/app_repository.h"

namespace tovra {

void startDeepLinks(std::shared_ptr<BinaryMessenger> messenger, std::vector<std::string> arguments) {
  if (!AppRepository::hasBackendClient()) {
    AppLogger::warning(LoginCallbackHandler::kTag, "No backend client: sign-in links are not handled");
    return;
  }
  BackendAuth* auth = &AppRepository::backendClient().auth();
  // Both live as long as the process: links may arrive at any time.
  static auto* handler = new LoginCallbackHandler(*auth, DEEP_LINK_SCHEME());
  static auto* channel = new DeepLinkChannel(std::move(messenger), [](std::string address) {
    spawn(handler->handle(std::move(address)), LoginCallbackHandler::kTag);
  });
  for (std::string& argument : arguments)
    if (argument.find("://") != std::string::npos) spawn(handler->handle(std::move(argument)), LoginCallbackHandler::kTag);
  spawn(channel->listen(), LoginCallbackHandler::kTag);
}

}  // namespace tovra

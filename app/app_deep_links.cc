#include "app/app_deep_links.h"

#include <utility>

#include "app/components/app_toast.h"
#include "app/config/app_config.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/i18n/locale_settings.h"
#include "app/platform/backend/backend_client.h"
#include "app/store/app_repository.h"

namespace tovra {

namespace {

void tellLinkIgnored() { AppToast::showGlobal(t().auth.sign_in_link_ignored); }

}  // namespace

AppDeepLinks::AppDeepLinks(BackendAuth& auth, std::shared_ptr<BinaryMessenger> messenger, PreferencesStore* preferences)
    : _mark(preferences ? std::make_unique<EmailLinkMark>(*preferences) : nullptr),
      _handler(auth, DEEP_LINK_SCHEME(), _mark.get(), tellLinkIgnored),
      _channel(std::move(messenger), [this](std::string address) {
        spawn(_handler.handle(std::move(address)), LoginCallbackHandler::kTag);
      }) {}

std::unique_ptr<AppDeepLinks> AppDeepLinks::start(std::shared_ptr<BinaryMessenger> messenger,
                                                  std::vector<std::string> arguments, PreferencesStore* preferences) {
  if (!AppRepository::hasBackendClient()) {
    AppLogger::warning(LoginCallbackHandler::kTag, "No backend client: sign-in links are not handled");
    return nullptr;
  }
  std::unique_ptr<AppDeepLinks> links(new AppDeepLinks(AppRepository::backendClient().auth(), std::move(messenger), preferences));
  for (std::string& argument : arguments)
    if (argument.find("://") != std::string::npos)
      spawn(links->_handler.handle(std::move(argument)), LoginCallbackHandler::kTag);
  spawn(links->_channel.listen(), LoginCallbackHandler::kTag);
  return links;
}

}  // namespace tovra

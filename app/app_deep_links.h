// Sign-in links for this instance: those among its own arguments, then those that other starts of the
// program pass on (see runner/plugins/deep_links_plugin.h). Started once the app has started, since the
// backend client signs in; the entry keeps them for the process, as links may arrive at any time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/platform/channels/deep_link_channel.h"
#include "app/services/auth/email_link_mark.h"
#include "app/services/auth/login_callback_handler.h"
#include "engine/binary_messenger.h"

namespace tovra {

class PreferencesStore;

class AppDeepLinks {
 public:
  // None when the start failed before the backend client existed. The links handled from then on use
  // the object, so it must stay for as long as the engine may pass links on. `preferences` holds the
  // mark of a sign-in e-mail sent (none: links with tokens are not adopted); it must outlive the object.
  static std::unique_ptr<AppDeepLinks> start(std::shared_ptr<BinaryMessenger> messenger, std::vector<std::string> arguments,
                                             PreferencesStore* preferences);

  AppDeepLinks(const AppDeepLinks&) = delete;
  AppDeepLinks& operator=(const AppDeepLinks&) = delete;

 private:
  AppDeepLinks(BackendAuth& auth, std::shared_ptr<BinaryMessenger> messenger, PreferencesStore* preferences);

  std::unique_ptr<EmailLinkMark> _mark;
  LoginCallbackHandler _handler;
  DeepLinkChannel _channel;  // after the handler: its links go to it
};

}  // namespace tovra

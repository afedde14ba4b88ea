// Prints the window channel's answer to "getActiveWindow" as one line of JSON:
//   {"title":"…","appName":"…","bundleId":"Unknown"[,"url":"…"]}   exit status 0
//   {"error":{"code":"UNAVAILABLE","message":"…"}}                  exit status 2
// It goes through the real channel handler and codec, so what it prints is what the app library gets.
#include <glib.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <cstdio>
#include <memory>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "runner/window_channel.h"

namespace {

nlohmann::ordered_json toJson(const tovra::EncodableValue& value) {
  if (const auto* text = value.get_if<std::string>()) return *text;
  if (const auto* map = value.get_if<tovra::EncodableMap>()) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, element] : *map) object[key] = toJson(element);
    return object;
  }
  return nullptr;  // the window reply holds only strings
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  auto messenger = std::make_shared<tovra::BinaryMessenger>();
  tovra::MethodChannel handlerSide(messenger, kWindowChannelName);
  window_channel_install_handler(&handlerSide, nullptr);

  tovra::MethodChannel callerSide(messenger, kWindowChannelName);
  int status = 1;
  // A browser's reply waits for the address-bar helper, which answers on the main loop.
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  bool replied = false;
  callerSide.invoke_method("getActiveWindow", tovra::EncodableValue(), [&](tovra::MethodResponse response) {
    nlohmann::ordered_json out;
    if (response.ok()) {
      out = toJson(response.value);
      status = 0;
    } else {
      out["error"] = {{"code", response.error_code}, {"message", response.error_message}};
      status = 2;
    }
    std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    replied = true;
    g_main_loop_quit(loop);
  });
  if (!replied) g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return status;
}

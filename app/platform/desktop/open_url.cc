#include "app/platform/desktop/open_url.h"

#include <gio/gio.h>

#include <stdexcept>

#include "app/core/async/completer.h"
#include "app/core/async/main_loop.h"

namespace tovra {
namespace {

struct LaunchCall {
  Completer<void> done;
  PendingWork pending;  // the desktop answers later; virtual time must wait for it
};

void onLaunched(GObject*, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<LaunchCall*>(data);
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    call->done.complete();
  } else {
    const std::string reason = error ? error->message : "no application could open the address";
    if (error) g_error_free(error);
    call->done.completeError(std::make_exception_ptr(std::runtime_error(reason)));
  }
  delete call;
}

}  // namespace

Task<void> openUrlWithDesktop(std::string url) {
  auto* call = new LaunchCall();
  Completer<void> done = call->done;
  g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, &onLaunched, call);
  co_await done.future();
}

}  // namespace tovra

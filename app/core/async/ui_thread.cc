#include "app/core/async/ui_thread.h"

#include <glib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tovra {
namespace {
// Empty until a thread is known to be the UI thread.
std::atomic<std::thread::id> gUiThread{};
}  // namespace

bool onUiThread() {
  const std::thread::id self = std::this_thread::get_id();
  if (g_main_context_is_owner(g_main_context_default())) {
    gUiThread.store(self);
    return true;
  }
  std::thread::id none{};
  if (gUiThread.compare_exchange_strong(none, self)) return true;
  return none == self;
}

namespace detail {

void assertOnUiThread(SourceLocation where) {
  if (onUiThread()) return;
  std::fprintf(stderr, "%s:%u: %s must run on the UI thread, but was called from another thread\n",
               where.file_name(), static_cast<unsigned>(where.line()), where.function_name());
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail
}  // namespace tovra

#include "app/core/async/spawn.h"

#include "app/core/async/detached.h"
#include "app/core/async/ui_thread.h"
#include "app/core/log/app_logger.h"

namespace tovra {
namespace {

detail::Detached runDetached(Task<void> task, std::string tag) {
  try {
    co_await std::move(task);
  } catch (const std::exception& e) {
    AppLogger::error(tag, "Background task failed", e.what());
  } catch (...) {
    AppLogger::error(tag, "Background task failed", "unknown error");
  }
}

}  // namespace

void spawn(Task<void> task, std::string tag) {
  TOVRA_ASSERT_UI_THREAD();
  runDetached(std::move(task), std::move(tag));
}

}  // namespace tovra

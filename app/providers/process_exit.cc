#include "app/providers/process_exit.h"

#include <utility>

#include "app/platform/channels/window_control_service.h"

namespace tovra {

namespace {
std::function<void()>& installed() {
  static auto* orderlyExit = new std::function<void()>();
  return *orderlyExit;
}
}  // namespace

void ProcessExit::install(std::function<void()> orderlyExit) { installed() = std::move(orderlyExit); }

void ProcessExit::exit() {
  if (auto orderlyExit = installed()) {
    orderlyExit();
    return;
  }
  WindowControlService::exitNow();
}

}  // namespace tovra

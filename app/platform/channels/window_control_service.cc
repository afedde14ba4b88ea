#include "app/platform/channels/window_control_service.h"

#include <cstdlib>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/error_text.h"
#include "app/core/log/app_logger.h"
#include "app/platform/channels/window_channel_client.h"

namespace tovra {

void WindowControlService::exitNow() { std::exit(0); }

WindowControlService::WindowControlService(std::shared_ptr<WindowChannelClient> channel,
                                           std::function<void()> exitProcess)
    : _channel(std::move(channel)), _exitProcess(std::move(exitProcess)) {}

Task<void> WindowControlService::showWindow() {
  auto channel = _channel;
  std::exception_ptr failure = co_await captureFailure(channel->showWindow());
  if (failure) AppLogger::warning(kTag, "showWindow failed", errorText(failure));
}

Task<void> WindowControlService::quitApp() {
  auto channel = _channel;
  auto exitProcess = _exitProcess;
  std::exception_ptr failure = co_await captureFailure(channel->quitApp());
  if (!failure) co_return;
  AppLogger::warning(kTag, "quitApp failed, exiting process", errorText(failure));
  if (exitProcess) exitProcess();
}

}  // namespace tovra

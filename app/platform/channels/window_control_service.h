// WindowControlService: shows the main window and quits the program over the runner's window channel.
// Failures never reach the caller: showing logs and leaves the window as it is; quitting logs and ends
// the process through `exitProcess` all the same.
#pragma once

#include <functional>
#include <memory>

#include "app/core/async/task.h"

namespace tovra {

class WindowChannelClient;

class WindowControlService {
 public:
  static constexpr const char* kTag = "WindowControlService";

  // Ends the process with exit code 0.
  static void exitNow();

  explicit WindowControlService(std::shared_ptr<WindowChannelClient> channel,
                                std::function<void()> exitProcess = &WindowControlService::exitNow);

  Task<void> showWindow();
  Task<void> quitApp();

 private:
  std::shared_ptr<WindowChannelClient> _channel;
  std::function<void()> _exitProcess;
};

}  // namespace tovra

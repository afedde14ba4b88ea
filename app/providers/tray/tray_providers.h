// The tray's providers:
//
//   trayServiceProvider           the tray icon over the desktop's tray manager (a StatusNotifierItem)
//   windowControlServiceProvider  show and quit over the window channel; a failed quit ends the process
//                                 through ProcessExit
//   trayControllerProvider        the controller, refreshed by tracking, the refresh counter and the
//                                 title mode; it shows the tray unless under tests (TrayService::isSupported)
//                                 and removes it when disposed. The root view keeps it alive.
#pragma once

#include <memory>

#include "app/platform/state/provider.h"

namespace tovra {

class TrayController;
class TrayService;
class WindowControlService;

extern const Provider<std::shared_ptr<TrayService>> trayServiceProvider;
extern const Provider<std::shared_ptr<WindowControlService>> windowControlServiceProvider;
extern const Provider<std::shared_ptr<TrayController>> trayControllerProvider;

}  // namespace tovra

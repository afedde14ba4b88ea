#include "app/providers/tray/tray_providers.h"

#include "app/core/async/spawn.h"
#include "app/platform/channels/window_control_service.h"
#include "app/platform/desktop/app_data_dir.h"
#include "app/platform/tray/app_indicator_tray.h"
#include "app/platform/tray/tray_service.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/process_exit.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/providers/tray/menu_bar_display_mode_notifier.h"
#include "app/providers/tray/tray_controller.h"

namespace tovra {

const Provider<std::shared_ptr<TrayService>> trayServiceProvider(
    [](Ref&) {
      return std::make_shared<TrayService>(std::make_unique<AppIndicatorTray>(), appDataPath(TrayService::kIconAsset));
    },
    {.name = "trayServiceProvider"});

const Provider<std::shared_ptr<WindowControlService>> windowControlServiceProvider(
    [](Ref& ref) { return std::make_shared<WindowControlService>(ref.watch(windowChannelProvider), &ProcessExit::exit); },
    {.name = "windowControlServiceProvider"});

const Provider<std::shared_ptr<TrayController>> trayControllerProvider(
    [](Ref& ref) {
      auto controller =
          std::make_shared<TrayController>(ref, ref.read(trayServiceProvider), ref.read(windowControlServiceProvider));
      std::weak_ptr<TrayController> weak = controller;
      auto refresh = [weak](const auto&, const auto&) {
        if (auto self = weak.lock()) spawn(self->refreshMenu(), TrayController::kTag);
      };
      ref.listen(trackingStateProvider, refresh);
      ref.listen(dashboardRefreshProvider, refresh);
      ref.listen(menuBarDisplayModeProvider, refresh);
      ref.onDispose([weak] {
        if (auto self = weak.lock()) spawn(self->disposeTray(), TrayController::kTag);
      });
      if (TrayService::isSupported()) spawn(controller->init(), TrayController::kTag);
      return controller;
    },
    {.name = "trayControllerProvider"});

}  // namespace tovra

#include "app/platform/tray/tray_service.h"

#include <cstdlib>
#include <utility>

#include "app/core/log/app_logger.h"
#include "app/platform/tray/tray_menu_keys.h"

namespace tovra {

namespace {

void callIfBound(const std::function<void()>& callback) {
  if (callback) callback();
}

}  // namespace

TrayService::TrayService(std::unique_ptr<DesktopTray> tray, std::filesystem::path icon)
    : _tray(std::move(tray)), _icon(std::move(icon)) {}

TrayService::~TrayService() { dispose(); }

void TrayService::init() {
  if (_shown) return;
  _shown = true;
  _tray->show(_icon, [this](const std::string& key) { onTrayMenuItemClick(key); });
}

void TrayService::update(const TrayMenu& menu) {
  if (_shown) _tray->setMenu(menu);
}

void TrayService::setTitle(const std::string& title) {
  if (_shown) _tray->setTitle(title);
}

void TrayService::dispose() {
  if (!_shown) return;
  _shown = false;
  _tray->remove();
}

bool TrayService::isSupported() {
  const char* testMode = std::getenv(kTestModeVariable);
  return !(testMode && *testMode);
}

void TrayService::onTrayMenuItemClick(const std::string& key) {
  if (key.empty()) return;
  if (auto taskId = TrayMenuKeys::taskIdFromKey(key)) {
    if (onCompleteTask) onCompleteTask(*taskId);
    return;
  }
  const std::pair<std::string_view, const std::function<void()>*> actions[] = {
      {TrayMenuKeys::toggleTracking, &onToggleTracking},
      {TrayMenuKeys::completeCurrentTask, &onCompleteCurrentTask},
      {TrayMenuKeys::createTask, &onCreateTask},
      {TrayMenuKeys::settings, &onOpenSettings},
      {TrayMenuKeys::openApp, &onOpenApp},
      {TrayMenuKeys::quit, &onQuit},
  };
  for (const auto& [actionKey, callback] : actions) {
    if (key == actionKey) {
      callIfBound(*callback);
      return;
    }
  }
  AppLogger::debug(kTag, "Unhandled tray menu key: " + key);
}

}  // namespace tovra

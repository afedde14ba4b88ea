// The tray's menu and title, built from a snapshot and the current translations. Pure.
#pragma once

#include <cstdint>
#include <string>

#include "app/platform/tray/tray_menu.h"
#include "app/providers/tray/menu_bar_display_mode_notifier.h"
#include "app/providers/tray/tray_menu_data.h"

namespace tovra {

class Translations;

// The tracking state, its controls, today's first five open tasks (each a submenu to complete it), then
// creating a task, the settings, the window and quitting.
TrayMenu buildTrayMenu(const TrayMenuData& data, const Translations& tr);

// The text beside the icon for `mode`.
std::string trayTitleFor(MenuBarDisplayMode mode, const TrayMenuData& data, const Translations& tr);

// "45m" under an hour, else "2h 5m" (minutes not padded).
std::string formatTrayHours(std::int64_t seconds);

}  // namespace tovra

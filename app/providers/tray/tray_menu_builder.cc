#include "app/providers/tray/tray_menu_builder.h"

#include <cmath>

#include "app/i18n/translations.h"
#include "app/platform/tray/tray_menu_keys.h"

namespace tovra {

namespace {
constexpr std::size_t kTasksInMenu = 5;
}  // namespace

TrayMenu buildTrayMenu(const TrayMenuData& data, const Translations& tr) {
  const auto& texts = tr.tray;
  TrayMenu menu;
  menu.push_back(TrayMenuItem::heading(data.isTracking ? texts.tracking_active : texts.tracking_paused));
  menu.push_back(TrayMenuItem::separator());
  menu.push_back(TrayMenuItem::heading(texts.tracking_controls));
  menu.push_back(TrayMenuItem::action(std::string(TrayMenuKeys::toggleTracking),
                                      data.isTracking ? texts.pause_tracking : texts.resume_tracking,
                                      data.isTracking || data.canStartTracking));
  menu.push_back(TrayMenuItem::action(std::string(TrayMenuKeys::completeCurrentTask), texts.complete_current_task,
                                      data.currentTask().has_value()));
  menu.push_back(TrayMenuItem::separator());
  menu.push_back(TrayMenuItem::heading(texts.todays_tasks));
  const std::vector<models::Task> open = data.openTasks();
  if (open.empty()) menu.push_back(TrayMenuItem::heading(texts.no_tasks_today));
  for (std::size_t i = 0; i < open.size() && i < kTasksInMenu; ++i) {
    menu.push_back(TrayMenuItem::submenu(
        open[i].title, {TrayMenuItem::action(TrayMenuKeys::completeTask(*open[i].id), texts.mark_completed)}));
  }
  menu.push_back(TrayMenuItem::separator());
  menu.push_back(TrayMenuItem::action(std::string(TrayMenuKeys::createTask), texts.create_task));
  menu.push_back(TrayMenuItem::action(std::string(TrayMenuKeys::settings), texts.settings));
  menu.push_back(TrayMenuItem::action(std::string(TrayMenuKeys::openApp), texts.open_app));
  menu.push_back(TrayMenuItem::separator());
  menu.push_back(TrayMenuItem::action(std::string(TrayMenuKeys::quit), texts.quit));
  return menu;
}

std::string trayTitleFor(MenuBarDisplayMode mode, const TrayMenuData& data, const Translations& tr) {
  switch (mode) {
    case MenuBarDisplayMode::currentTask: {
      auto current = data.currentTask();
      return current ? current->title : tr.tray.title_no_current_task;
    }
    case MenuBarDisplayMode::dailyHours:
      return formatTrayHours(data.trackedSecondsToday);
    case MenuBarDisplayMode::focusPercent:
      return tr.tray.title_focus_percent({.percent = std::to_string(std::llround(data.focusScore))});
    case MenuBarDisplayMode::nextTask: {
      auto next = data.nextTask();
      return next ? next->title : tr.tray.title_no_next_task;
    }
  }
  return {};
}

std::string formatTrayHours(std::int64_t seconds) {
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = (seconds / 60) % 60;
  if (hours < 1) return std::to_string(minutes) + "m";
  return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
}

}  // namespace tovra

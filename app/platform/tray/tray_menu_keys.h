// The keys of the tray menu's items: what a click on each asks for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovra {

struct TrayMenuKeys {
  static constexpr std::string_view toggleTracking = "tray_toggle_tracking";
  static constexpr std::string_view completeCurrentTask = "tray_complete_current_task";
  // Followed by the task's id.
  static constexpr std::string_view completeTaskPrefix = "tray_complete_task:";
  static constexpr std::string_view createTask = "tray_create_task";
  static constexpr std::string_view settings = "tray_settings";
  static constexpr std::string_view openApp = "tray_open_app";
  static constexpr std::string_view quit = "tray_quit";

  static std::string completeTask(std::string_view taskId) { return std::string(completeTaskPrefix) + std::string(taskId); }
  // The task id after the prefix (possibly empty); none for a key without it.
  static std::optional<std::string> taskIdFromKey(std::string_view key) {
    if (!key.starts_with(completeTaskPrefix)) return std::nullopt;
    return std::string(key.substr(completeTaskPrefix.size()));
  }
};

}  // namespace tovra

// TrayController: what the tray shows and what its menu does.
//
// The menu and the title are rebuilt (refreshMenu) when tracking is switched, when the app-wide refresh
// counter changes and when the title mode changes; there is no timer, so the current task and the hours
// go stale between such events. Refreshes may overlap: each writes when its reads finish, so the last
// to finish wins. A refresh that fails logs a warning and leaves the previous menu and title.
//
// Menu actions: pause or resume tracking, complete the current task or one of today's (the tasks of
// the last refresh), open the window at the calendar (create a task) or the settings, open the window,
// and quit: the runner asked to quit, which runs the app's orderly shutdown (tracking stopped first), then
// the icon removed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/models/task.h"
#include "app/platform/state/ref.h"
#include "app/providers/navigation_providers.h"

namespace tovra {

class TrayService;
class WindowControlService;

class TrayController : public std::enable_shared_from_this<TrayController> {
 public:
  static constexpr const char* kTag = "TrayController";

  TrayController(Ref ref, std::shared_ptr<TrayService> tray, std::shared_ptr<WindowControlService> window);

  // Once: binds the tray's actions, shows the icon, then refreshes.
  Task<void> init();
  // Does nothing before init.
  Task<void> refreshMenu();
  // Removes the icon, when shown.
  Task<void> disposeTray();

  bool initialized() const { return _initialized; }
  const std::vector<models::Task>& todayTasks() const { return _todayTasks; }

 private:
  Task<void> _refresh();
  Task<void> _toggleTracking();
  Task<void> _completeCurrentTask();
  Task<void> _completeTaskWithId(std::string taskId);
  Task<void> _complete(models::Task task);
  Task<void> _openAt(AppSection section);
  Task<void> _quit();

  Ref _ref;
  std::shared_ptr<TrayService> _tray;
  std::shared_ptr<WindowControlService> _window;
  std::vector<models::Task> _todayTasks;
  bool _initialized = false;
};

}  // namespace tovra

// launchApp: the start as the entry runs it, the start's steps and then the first thing on screen.
#pragma once

#include <functional>
#include <memory>

#include "app/app_startup.h"
#include "app/core/async/task.h"

namespace Gtk {
class Widget;
}  // namespace Gtk

namespace tovra {

// Starts the app and hands `present` the root view over the finished start, or, when a step failed,
// the startup failure view with the reason (AppStartup has logged it). A start that must wait for an
// earlier program first hands it the waiting view, which is destroyed once the next view replaces it.
// The returned start owns the provider graph the root view uses: keep it as long as the view.
Task<std::unique_ptr<AppStartup>> launchApp(AppStartup::Options options, std::function<void(Gtk::Widget*)> present);

}  // namespace tovra

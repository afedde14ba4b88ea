// The app library's entry point, called by the engine once the runner's window and channels exist.
// It starts the app in the background and puts the root view into the engine's view when the start is
// done, or the "Initialization Error" screen when a step failed; either way the window then appears, or
// earlier with the waiting view when the start waits for an earlier Tovra that is still closing.
// When the program is asked to quit, the app first shuts down in order (AppShutdown) over the finished
// start's provider graph.
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_deep_links.h"
#include "app/app_launch.h"
#include "app/app_shutdown.h"
#include "app/app_startup.h"
#include "app/components/gtkmm_init.h"
#include "app/core/async/spawn.h"
#include "app/providers/analytics/analytics_wiring.h"
#include "app/providers/process_exit.h"
#include "engine/engine_host.h"

namespace {

// What the entry keeps of the app: the finished start for the shutdown, and the sign-in links.
struct RunningApp {
  std::unique_ptr<tovra::AppStartup> started;
  std::unique_ptr<tovra::AppDeepLinks> deepLinks;
};

tovra::Task<void> startApp(tovra::EngineHost* host, std::vector<std::string> arguments, RunningApp* app) {
  auto present = [host](Gtk::Widget* widget) {
    widget->show_all();
    host->set_root_widget(GTK_WIDGET(widget->gobj()));
    host->first_frame_ready();
  };
  tovra::AppStartup::Options options;
  options.messenger = host->messenger();
  options.analytics = tovra::makeAppAnalytics();
  auto launching = tovra::launchApp(std::move(options), std::move(present));
  app->started = co_await std::move(launching);
  tovra::PreferencesStore* preferences = nullptr;
  try {
    preferences = &app->started->preferences();
  } catch (const std::logic_error&) {
    // The start failed before the preferences were open: links with tokens are not adopted.
  }
  app->deepLinks = tovra::AppDeepLinks::start(host->messenger(), std::move(arguments), preferences);
}

tovra::Task<void> shutDown(RunningApp* app, std::function<void()> done) {
  tovra::ProviderContainer* graph = nullptr;
  if (const auto& started = app->started) {
    try {
      graph = &started->container();
    } catch (const std::logic_error&) {
      // The start failed before the graph was built: there is nothing to end.
    }
  }
  // A request during the start quits at once: nothing has been tracked yet.
  if (graph) co_await tovra::AppShutdown::run(*graph);
  done();
}

}  // namespace

extern "C" void tovra_app_main(tovra::EngineHost* host, int argc, const char* const* argv) {
  tovra::initGtkmm();
  // Never destroyed: the root view over its provider graph, and the links' listener, live as long as
  // the process.
  auto* app = new RunningApp();
  host->set_shutdown_handler([app](std::function<void()> done) { tovra::spawn(shutDown(app, std::move(done)), "Main"); });
  // When the runner cannot quit the program, the app shuts down the same way and exits by itself.
  tovra::ProcessExit::install([app] { tovra::spawn(shutDown(app, [] { std::exit(0); }), "Main"); });
  std::vector<std::string> arguments(argv, argv + argc);
  tovra::spawn(startApp(host, std::move(arguments), app), "Main");
}

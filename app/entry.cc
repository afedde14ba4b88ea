// The app library's entry point, called by the engine once the runner's window and channels exist.
// It starts the app in the background and puts the root view into the engine's view when the start is
// done, or the "Initialization Error" screen when a step failed; either way the window then appears.
#include <gtk/gtk.h>

#include <memory>

#include "app/app_startup.h"
#include "app/components/gtkmm_init.h"
#include "app/core/async/spawn.h"
#include "app/views/root_view.h"
#include "engine/engine_host.h"

namespace {

tovra::Task<void> startApp(tovra::EngineHost* host) {
  auto present = [host](Gtk::Widget* widget) {
    widget->show_all();
    host->set_root_widget(GTK_WIDGET(widget->gobj()));
    host->first_frame_ready();
  };
  tovra::AppStartup::Options options;
  options.messenger = host->messenger();
  auto launching = tovra::launchApp(std::move(options), std::move(present));
  std::unique_ptr<tovra::AppStartup> started = co_await std::move(launching);
  started.release();  // the provider graph lives as long as the process, like the root view over it
}

}  // namespace

extern "C" void tovra_app_main(tovra::EngineHost* host, int /*argc*/, const char* const* /*argv*/) {
  tovra::initGtkmm();
  tovra::spawn(startApp(host), "Main");
}

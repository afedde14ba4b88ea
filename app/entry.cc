// The app library's entry point, called by the engine once the runner's window and channels exist.
#include <gtk/gtk.h>

#include "engine/engine_host.h"

extern "C" void tovra_app_main(tovra::EngineHost* host, int argc, const char* const* argv) {
  GtkWidget* root = gtk_label_new("Tovra");
  gtk_widget_set_name(root, "app-root");
  host->set_root_widget(root);
  host->first_frame_ready();
}

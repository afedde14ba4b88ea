// The runner's GTK application: one window hosting the engine view, the native plugins and the window
// channel.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS
G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)
G_END_DECLS

// A non-unique application "io.tovra": every start is its own process with its own window.
MyApplication* my_application_new();

// The runner's GTK application: one window hosting the engine view, the native plugins and the window
// channel.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS
G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)
G_END_DECLS

// The application "io.tovra", one per session bus: the first start runs the program; a later start, while
// it runs, hands a sign-in link over to it or else brings its window to the front, and ends without
// loading the app. Without a session bus every start runs on its own.
MyApplication* my_application_new();

// Quits in order: the first request hides the window and lets the app library finish its work, then
// quits; a second request, or an app that has not finished within the watchdog's time, quits at once.
// Closing the window, "quitApp" and SIGTERM, SIGINT and SIGHUP all come here.
void my_application_request_quit(MyApplication* self);

// Tests only: how long a shutdown may take before the application quits without the app (15 s).
void my_application_set_shutdown_watchdog(MyApplication* self, guint milliseconds);

#include "runner/window_title.h"

#include <gdk/gdkx.h>

#include "runner/app_identity.h"

namespace {
constexpr const char* kTitle = kAppName;
}

void apply_window_title(GtkWindow* window) {
  bool useHeaderBar = true;
  GdkScreen* screen = gtk_window_get_screen(window);
  if (GDK_IS_X11_SCREEN(screen)) {
    const gchar* wmName = gdk_x11_screen_get_window_manager_name(screen);
    if (g_strcmp0(wmName, "GNOME Shell") != 0) useHeaderBar = false;
  }
  if (useHeaderBar) {
    GtkHeaderBar* headerBar = GTK_HEADER_BAR(gtk_header_bar_new());
    gtk_widget_show(GTK_WIDGET(headerBar));
    gtk_header_bar_set_title(headerBar, kTitle);
    gtk_header_bar_set_show_close_button(headerBar, TRUE);
    gtk_window_set_titlebar(window, GTK_WIDGET(headerBar));
  } else {
    gtk_window_set_title(window, kTitle);
  }
}

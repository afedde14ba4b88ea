#pragma once

#include <gtk/gtk.h>

// A plain title on an X11 screen whose window manager is not GNOME Shell (the window manager decorates
// the window); otherwise a header bar titled "Tovra" with a close button.
void apply_window_title(GtkWindow* window);
